# cmake --install puts each part in its FHS place; `make package` (CPack) makes three Debian
# packages of them: gavelwise, quillnet-odbc and quillnet-server.
set(GW_DIST_DIR ${CMAKE_SOURCE_DIR}/dist)
set(GW_APP_ID example.ravenmoor.Gavelwise)
set(GW_PACKAGE_COMPONENTS)

# Each package carries its copyright and a changelog in its doc folder.
function(gw_package_docs component package)
  set(PACKAGE ${package})
  set(VERSION ${PROJECT_VERSION})
  set(out ${CMAKE_BINARY_DIR}/packaging/${package})
  configure_file(${GW_DIST_DIR}/debian/changelog.in ${out}/changelog @ONLY)
  execute_process(COMMAND gzip -9nf ${out}/changelog RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip of ${out}/changelog failed")
  endif()
  install(FILES ${GW_DIST_DIR}/debian/copyright ${out}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()

if(TARGET gavwis2)
  list(APPEND GW_PACKAGE_COMPONENTS gavelwise)
  install(TARGETS gavwis2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gavelwise)
  # The pristine shipped files, never the build folder's working copies.
  install(FILES ${CMAKE_BINARY_DIR}/app/items/gw2.mdb
                ${CMAKE_SOURCE_DIR}/app/listing/data/standard.adt
                ${CMAKE_SOURCE_DIR}/app/main/data/logormsm.gif
                ${CMAKE_SOURCE_DIR}/app/main/data/GWHeritage.html
          DESTINATION ${GW_INSTALL_DATADIR} COMPONENT gavelwise)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/app/listing/data/Backgr
                    ${CMAKE_SOURCE_DIR}/app/listing/data/Images
                    ${CMAKE_SOURCE_DIR}/app/listing/data/Sounds
          DESTINATION ${GW_INSTALL_DATADIR} COMPONENT gavelwise)
  install(FILES ${GW_DIST_DIR}/${GW_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gavelwise)
  install(FILES ${GW_DIST_DIR}/${GW_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT gavelwise)
  install(FILES ${GW_DIST_DIR}/icons/gavelwise.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${GW_APP_ID}.svg COMPONENT gavelwise)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${GW_DIST_DIR}/icons/gavelwise-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${GW_APP_ID}.png COMPONENT gavelwise)
  endforeach()
  gw_package_docs(gavelwise gavelwise)
endif()

if(TARGET quillnet)
  list(APPEND GW_PACKAGE_COMPONENTS odbc)
  foreach(lib quillnet quillnetw quillnetsetup qn_plugin_aesgcm)
    if(TARGET ${lib})
      install(TARGETS ${lib} LIBRARY DESTINATION ${GW_INSTALL_ODBCDIR} COMPONENT odbc)
    endif()
  endforeach()
  # The setup dialogs look for their help beside the driver.
  install(FILES ${CMAKE_SOURCE_DIR}/driver/setup/help/quillnet-help.html
          DESTINATION ${GW_INSTALL_ODBCDIR} COMPONENT odbc)
  gw_package_docs(odbc quillnet-odbc)
endif()

if(TARGET quillnet-server)
  list(APPEND GW_PACKAGE_COMPONENTS server)
  gw_package_docs(server quillnet-server)
endif()

# ---- Debian packages

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gavelwise)
set(CPACK_PACKAGE_VENDOR "Ravenmoor Software")
set(CPACK_PACKAGE_CONTACT "Ravenmoor Software <packages@ravenmoor.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${GW_PACKAGE_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.ravenmoor.example/")

set(CPACK_DEBIAN_GAVELWISE_PACKAGE_NAME gavelwise)
set(CPACK_DEBIAN_GAVELWISE_PACKAGE_SECTION misc)
# The window needs Qt's platform plug-ins; the browser and mail are opened through xdg-open.
set(CPACK_DEBIAN_GAVELWISE_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_GAVELWISE_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_COMPONENT_GAVELWISE_DESCRIPTION "toolkit for sellers at online auctions
Gavelwise keeps the seller's auction items in one database and leads each
item from its first entry to the closed sale: listings made from ad themes,
items in and out as CSV, and a command line (gavwis2 --help) for scripts.")

set(CPACK_DEBIAN_ODBC_PACKAGE_NAME quillnet-odbc)
set(CPACK_DEBIAN_ODBC_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_ODBC_PACKAGE_DEPENDS "odbcinst")
set(CPACK_DEBIAN_ODBC_PACKAGE_RECOMMENDS "unixodbc")
set(CPACK_COMPONENT_ODBC_DESCRIPTION "ODBC driver that forwards every call over TCP
Quill Net is an ODBC 2.x driver for unixODBC: it forwards each call over one
TCP connection to a Quill Net server, which runs it against a data source of
its own. The package holds the driver, its Unicode build and the setup
library, and registers them with odbcinst.")
set(GW_ODBC_SCRIPTS)
foreach(script postinst postrm)
  set(ODBCDIR ${CPACK_PACKAGING_INSTALL_PREFIX}/${GW_INSTALL_ODBCDIR})
  configure_file(${GW_DIST_DIR}/debian/quillnet-odbc.${script}
                 ${CMAKE_BINARY_DIR}/packaging/quillnet-odbc/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  list(APPEND GW_ODBC_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/quillnet-odbc/${script})
endforeach()
set(CPACK_DEBIAN_ODBC_PACKAGE_CONTROL_EXTRA ${GW_ODBC_SCRIPTS})

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME quillnet-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "server that runs Quill Net ODBC requests
The Quill Net server accepts the connections of the Quill Net ODBC driver and
runs their calls against the server's own unixODBC data sources. A systemd
unit is installed but not enabled; see /etc/quillnet/server.conf.example.")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/quillnet-server/conffiles "/etc/quillnet/server.conf.example\n")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/quillnet-server/conffiles)

include(CPack)

# Installs into a staging folder and starts the installed program; the built packages in a
# throwaway root (skipped until `make package` has made them).
if(TARGET gavwis2 AND TARGET quillnet)
  add_test(NAME package_install_test
           COMMAND bash ${GW_DIST_DIR}/tests/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(package_install_test PROPERTIES TIMEOUT 180 RESOURCE_LOCK gw_install_tree)
  add_test(NAME package_deb_test COMMAND bash ${GW_DIST_DIR}/tests/deb_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_deb_test PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 RUN_SERIAL ON)
endif()
