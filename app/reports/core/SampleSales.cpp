/*
 * Inserts options.items generated rows into Items in one transaction, drawing from an mt19937
 * seeded with options.seed, so the same options and the same now repeat the same rows. Each row
 * draws an end time some days back, a cost, an optional reserve and whether it sold. It then steps
 * through contact, payment, shipping and feedback, and each step is less likely the younger the
 * item is. Any exception rolls the transaction back and is rethrown.
 */
#include "SampleSales.h"

#include "DateValue.h"
#include "DbSupport.h"

#include <random>

namespace gw {

namespace {

const char* const Things[] = {"Brass oil lamp", "Carnival glass bowl", "Tin wind-up robot", "Pocket watch",
                              "Cast iron bank", "Silver thimble", "Quilt, hand stitched", "Fountain pen",
                              "Porcelain doll", "Railroad lantern", "Comic book lot", "Cameo brooch",
                              "Crystal decanter", "Pressed glass vase", "Toy steam engine", "Baseball card set"};
const char* const Buyers[] = {"ann", "bob.k", "carla", "dmitri", "eve77", "frank", "gwen", "hiro", "ines", "jack"};

QVariant money(std::int64_t cents)
{
    // Example: 1299 cents is stored as 129900.
    return QVariant(qint64(cents * 100)); // cents to stored ten-thousandths
}

QVariant when(const QDateTime& t, const QDateTime& now)
{
    // A time after now is stored as NULL, so steps not yet reached leave their date columns empty.
    return t <= now ? QVariant(toStorageDate(t)) : QVariant();
}

} // namespace

void addSampleSales(Database& db, const SampleOptions& options, const QDateTime& now)
{
    std::mt19937 rng(options.seed);
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    db.beginTrans();
    try {
        dbsupport::Statement st(
            db.handle(),
            QStringLiteral("INSERT INTO Items (EbayID, Category, ShortDescription, Description, Reserve, MinBid, Cost, "
                           "SalePrice, DateAuctionStarted, DateAuctionEnds, DateBuyerContacted, BuyerEmail, "
                           "BuyerName, DatePaymentRecd, DateItemShipped, ShippingCost, InsuranceCost, Active, "
                           "LastPrice, FeedbackComplete, ImageLocation) VALUES "
                           "(?1, 'Collectibles', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
                           "?17, ?18, ?19, 'Left')"),
            QStringLiteral("Sample"));
        for (int i = 0; i < options.items; ++i) {
            // More sales towards the end of the year, as with gifts.
            int ago = between(-6, options.days - 1);
            // An older draw is sometimes moved into the last 60 days, which thickens recent sales.
            if (ago > 60 && chance(0.05))
                ago = between(-6, 60);
            const QDateTime ends = now.addSecs(-qint64(ago) * 86400 - between(0, 86399));
            const QDateTime starts = ends.addDays(-7);
            const bool ended = ends <= now;
            const int thing = between(0, int(std::size(Things)) - 1);
            const std::int64_t cost = between(200, 6000);
            // Cost is 2.00 to 60.00 in cents. About three in ten items get a reserve from the cost
            // up to 20.00 above it; the rest get 0.
            const std::int64_t reserve = chance(0.3) ? cost + between(0, 2000) : 0;
            const bool sold = ended && chance(0.7);
            std::int64_t sale = 0;
            if (sold)
                sale = std::max<std::int64_t>(reserve, cost * between(60, 260) / 100 + between(0, 99));
            else if (ended && reserve > 0 && chance(0.5))
                sale = reserve - between(1, int(std::min<std::int64_t>(reserve, 500)));
            QVariant contacted, paid, shipped, buyer, buyerName;
            bool feedback = false;
            const int age = ago; // days since the end
            if (sold || sale > 0) {
                const QString b = QLatin1String(Buyers[between(0, int(std::size(Buyers)) - 1)]);
                buyer = b + QStringLiteral("@example.com");
                buyerName = b;
            }
            // Sold items under three days old are mostly not yet contacted; at each later step,
            // younger items are likewise less far along.
            if (sold && !(age < 3 && chance(0.7))) {
                contacted = when(ends.addSecs(between(600, 86400)), now);
                if (chance(0.01) && age > 90) {
                    // A buyer who never paid: the seller took the price off, so it is no sale.
                    sale = 0;
                } else if (!(chance(0.01) || (age < 12 && chance(0.35)))) {
                    paid = when(ends.addDays(between(1, 9)), now);
                    if (!paid.isNull() && !(age < 14 && chance(0.4))) {
                        shipped = when(ends.addDays(between(10, 13)), now);
                        feedback = !shipped.isNull() && !(age < 30 && chance(0.5)) && !chance(0.003);
                    }
                }
            } else if (sale > 0 && age > 1) {
                contacted = when(ends.addSecs(between(600, 86400)), now); // reserve not met note
            }
            // Running auctions are active, and most unsold items under 45 days old stay active
            // too, which puts them on the relist list.
            const bool active = !ended || (!sold && age < 45 && chance(0.8));
            // Each index has its own seven IDs, so IDs differ within one call.
            st.bind(1, QString::number(120000000 + i * 7 + between(0, 6)));
            st.bind(2, QStringLiteral("%1, lot %2").arg(QLatin1String(Things[thing])).arg(i + 1));
            st.bind(3, QStringLiteral("A fine %1 in good condition. Ships the next day after payment clears.")
                           .arg(QString::fromLatin1(Things[thing]).toLower()));
            st.bind(4, money(reserve));
            st.bind(5, money(std::max<std::int64_t>(99, cost / 2)));
            st.bind(6, money(cost));
            st.bind(7, money(sale));
            st.bind(8, toStorageDate(starts));
            st.bind(9, toStorageDate(ends));
            st.bind(10, contacted);
            st.bind(11, buyer);
            st.bind(12, buyerName);
            st.bind(13, paid);
            st.bind(14, shipped);
            st.bind(15, sold ? money(between(300, 1500)) : money(0));
            st.bind(16, sold && chance(0.3) ? money(130) : money(0));
            st.bind(17, qint64(active ? 1 : 0));
            st.bind(18, money(sale));
            st.bind(19, qint64(feedback ? 1 : 0));
            st.step();
            // Resets the statement so it can take the next row's values.
            sqlite3_reset(st.get());
        }
        db.commitTrans();
    } catch (...) {
        db.rollback();
        throw;
    }
}

} // namespace gw
