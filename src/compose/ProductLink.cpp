// GS1 Digital Link: a product's web address made of its GTIN and, when
// given, its lot, serial number and expiry date.
#include "compose/Content.h"

#include "compose/Template.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace compose {

namespace {

// Positions in the list v given to buildGs1DigitalLink; changing their order means changing the
// order in which the fields are supplied.
enum LinkField { Domain, Gtin, Lot, Serial, Expiry };

Built refused(const QString& field, const QString& reason)
{
    return Built{QString(), field, reason};
}

// GS1's character set 82, which lots and serial numbers are written in.
bool inCharacterSet82(const QString& value)
{
    // The space is not in the set, so a lot or serial number with a blank inside or around it is
    // refused rather than trimmed.
    static const QString allowed =
        QStringLiteral("!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_"
                       "abcdefghijklmnopqrstuvwxyz");
    return std::all_of(value.begin(), value.end(), [](QChar c) { return allowed.contains(c); });
}

// An expiry date as GS1 writes it, YYMMDD (DD 00: the end of the month),
// from YYMMDD or YYYY-MM-DD; empty with the reason.
QString expiryDate(const QString& value, QString* reason)
{
    static const QRegularExpression shortForm(QStringLiteral("^([0-9]{2})([0-9]{2})([0-9]{2})$"));
    // The century is matched but not captured, so both forms leave year, month and day in captures
    // 1 to 3: "2027-03-31" gives 27, 03 and 31.
    static const QRegularExpression longForm(
        QStringLiteral("^(?:[0-9]{2})([0-9]{2})-([0-9]{2})-([0-9]{2})$"));
    QRegularExpressionMatch match = shortForm.match(value);
    if (!match.hasMatch())
        match = longForm.match(value);
    if (!match.hasMatch()) {
        *reason = QStringLiteral("\"%1\" is not a date: YYMMDD or YYYY-MM-DD").arg(value);
        return QString();
    }
    // Day 00 skips the calendar test but not the month's: 270200 is accepted, while 270230 and
    // 271300 are refused.
    const int month = match.captured(2).toInt();
    const int day = match.captured(3).toInt();
    // Any century: 2000 is a leap year as 2400 would be.
    if (month < 1 || month > 12 ||
        (day != 0 && !QDate::isValid(2000 + match.captured(1).toInt(), month, day))) {
        *reason = QStringLiteral("\"%1\" is no day of the calendar").arg(value);
        return QString();
    }
    return match.captured(1) + match.captured(2) + match.captured(3);
}

} // namespace

// Returns the GTIN as 14 digits whatever length was typed, which is the form the link's path uses.
QString checkedGtin(const QString& value, QString* reason)
{
    const QString gtin = value.trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(gtin).hasMatch() ||
        !(gtin.size() == 8 || gtin.size() == 12 || gtin.size() == 13 || gtin.size() == 14)) {
        *reason = QStringLiteral("\"%1\" is not a GTIN: 8, 12, 13 or 14 digits").arg(value);
        return QString();
    }
    // Leading zeros add nothing to the sum and line up the weights, so one loop serves the four
    // lengths.
    const QString padded = gtin.rightJustified(14, u'0');
    int sum = 0;
    for (int i = 0; i < 13; ++i)
        sum += padded[i].digitValue() * (i % 2 == 0 ? 3 : 1);
    // For 96385074 the weighted sum is 27+6+9+8+15+0+21 = 86, so the check digit is 4. The outer %
    // 10 turns the 10 that a sum ending in 0 would give into 0.
    const int check = (10 - sum % 10) % 10;
    if (padded[13].digitValue() != check) {
        *reason = QStringLiteral("%1 fails its check digit: the last digit would be %2")
                      .arg(gtin)
                      .arg(check);
        return QString();
    }
    return padded;
}

Built buildGs1DigitalLink(const QStringList& v)
{
    QString domain = v[Domain].trimmed();
    // A typed scheme is dropped, in small letters or capitals, because the link is given https of
    // its own further down.
    for (const char* scheme : {"https://", "http://"})
        if (domain.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            domain = domain.mid(int(std::strlen(scheme)));
    // A slash left at the end would fail the pattern below, which wants at least one character
    // after each slash.
    while (domain.endsWith(u'/'))
        domain.chop(1);
    // Accepts a host name, an optional port of up to five digits and path segments. A question
    // mark cannot get through, so the one added for the expiry date starts the query.
    static const QRegularExpression host(QStringLiteral(
        R"(^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*(:[0-9]{1,5})?(/[A-Za-z0-9._~-]+)*$)"));
    if (!host.match(domain).hasMatch())
        return refused(
            QStringLiteral("domain"),
            QStringLiteral("\"%1\" is not a host name such as id.gs1.org").arg(v[Domain]));
    QString reason;
    const QString gtin = checkedGtin(v[Gtin], &reason);
    if (gtin.isEmpty())
        return refused(QStringLiteral("gtin"),
                       v[Gtin].trimmed().isEmpty() ? QStringLiteral("there is no GTIN") : reason);
    QString link = QStringLiteral("https://") + domain + QStringLiteral("/01/") + gtin;
    // The path takes the lot before the serial number. Each tuple holds the field's position, its
    // number in the path and the name a refusal reports.
    for (const auto& [field, ai, name] :
         {std::tuple{Lot, "10", "lot"}, std::tuple{Serial, "21", "serial"}}) {
        const QString value = v[field];
        if (value.isEmpty())
            continue;
        // Counted before encoding; 20 characters can grow to 60 in the link.
        if (value.size() > 20)
            return refused(QLatin1String(name),
                           QStringLiteral("%1 characters; at most 20").arg(value.size()));
        if (!inCharacterSet82(value))
            return refused(QLatin1String(name),
                           QStringLiteral("\"%1\" holds a character GS1 does not allow "
                                          "(letters, digits and !\"%&'()*+,-./:;<=>?_ only)")
                               .arg(value));
        // Encoding keeps a slash within its segment: lot "A/1" becomes "/10/A%2F1" instead of
        // opening another path level.
        link += QStringLiteral("/%1/%2").arg(QLatin1String(ai), percentEncoded(value));
    }
    // The date belongs to the query and not the path, so it has to be added after lot and serial.
    // It is not compared with today: a past date is accepted.
    if (!v[Expiry].trimmed().isEmpty()) {
        const QString date = expiryDate(v[Expiry].trimmed(), &reason);
        if (date.isEmpty())
            return refused(QStringLiteral("expiry"), reason);
        link += QStringLiteral("?17=") + date;
    }
    return Built{link, {}, {}};
}

} // namespace compose
