# Where `cmake --install` puts each part (relative to the prefix unless absolute).
include(GNUInstallDirs)
# The multiarch library folder (lib/x86_64-linux-gnu on Debian): unixODBC keeps its drivers
# in its odbc folder. GNUInstallDirs gives it only for the prefix /usr.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(GW_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(GW_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR})
endif()
set(GW_INSTALL_ODBCDIR ${GW_INSTALL_LIBDIR}/odbc)
# Control libraries are the program's private plug-ins, not libraries for others to link.
set(GW_INSTALL_CONTROLDIR ${GW_INSTALL_LIBDIR}/gavelwise)
# The shipped database, themes and media; start-up seeds the per-user folder from here
# (<bin>/../share/gavelwise).
set(GW_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/gavelwise)
