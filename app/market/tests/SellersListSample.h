#pragma once
// A generated sellers list for tests and the benchmark.

#include <QString>

namespace gw::test {

// A sellers list of `rows` rows whose item numbers are 100000 + row.
inline QString bigSellersList(int rows)
{
    QString page = QStringLiteral("<html><body><table>\r\n<tr><th>Item</th><th>Start</th><th>End</th><th>Price</th>"
                                  "<th>Title</th><th>High Bidder</th></tr>\r\n");
    for (int i = 1; i <= rows; ++i) {
        page += QStringLiteral("<tr><td><a href=\"http://item.ebay.example/x?item=%1\">%1</a></td>"
                               "<td>Mar-01-26 10:00:00 PST</td><td>Mar-08-26 10:00:00 PST</td><td><b>$%2.25</b></td>"
                               "<td>Item %1%3</td><td>bidder%1 <A HREF=\"mailto:bidder%1@mail.example\">mail</A></td></tr>\r\n")
                    .arg(100000 + i)
                    .arg(i)
                    .arg(i % 2 ? QStringLiteral(" (*)") : QString());
    }
    return page + QStringLiteral("</table></body></html>\r\n");
}

} // namespace gw::test
