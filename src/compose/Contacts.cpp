// The contact card builders: vCard 3.0 (RFC 2426) and its shorter form MECARD.
#include "compose/Content.h"

#include <utility>

namespace compose {

namespace {

// The fields of a vcard row, in the kind's order.
enum VcardField {
    // Each value is an index into the row's value list, so this order must match the vcard entry
    // in contentKinds(). A field added in one place only would shift every later value into the
    // wrong property.
    Family,
    Given,
    Middle,
    Prefix,
    Suffix,
    Formatted,
    Org,
    Title,
    Phone,
    Mobile,
    Email,
    Url,
    Street,
    City,
    Region,
    Postcode,
    Country,
    Note
};

// A vCard text value: \ , ; escaped with a backslash, line breaks as \n.
QString vcardText(const QString& value)
{
    // One pass over the input, so a backslash added here is not escaped again. "a,b" becomes
    // "a\,b".
    QString escaped;
    escaped.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\r') {
            // Steps over the LF of a CR LF pair, so that the pair gives one \n instead of two. A
            // lone CR counts as a break too.
            if (i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            escaped += QStringLiteral("\\n");
        } else if (c == u'\n') {
            escaped += QStringLiteral("\\n");
        } else {
            if (c == u'\\' || c == u',' || c == u';')
                escaped += u'\\';
            escaped += c;
        }
    }
    return escaped;
}

// A MECARD value: \ ; , : escaped with a backslash; line breaks become spaces.
QString mecardText(const QString& value)
{
    QString escaped;
    for (const QChar c : value) {
        // Each CR or LF gives its own space, so a CR LF pair turns into two.
        if (c == u'\r' || c == u'\n') {
            escaped += u' ';
            continue;
        }
        if (QStringView(u"\\;,:").contains(c))
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

bool hasLineBreak(const QString& value)
{
    return value.contains(u'\n') || value.contains(u'\r');
}

Built refused(const QString& field, const QString& reason)
{
    // A Built with a reason reports ok() as false; the text stays empty so that no partial card
    // gets out.
    return Built{QString(), field, reason};
}

} // namespace

// Picks the displayed name first, since a card without one is refused, then appends one CR LF line
// per property and skips the empty optional ones. The list must hold a value for every VcardField,
// empty where not given, as it is indexed without a size check.
Built buildVcard(const QStringList& v)
{
    QString formatted = v[Formatted].trimmed();
    if (formatted.isEmpty()) {
        // Builds the name in reading order, not in field order: prefix "Dr", given "Ann" and
        // family "Lee" give "Dr Ann Lee". Blank parts are left out, so no double spaces arise
        // between them. The organisation is the last resort, for a company's card.
        QStringList parts;
        for (const int part : {Prefix, Given, Middle, Family, Suffix})
            if (!v[part].trimmed().isEmpty())
                parts.append(v[part].trimmed());
        formatted = parts.join(u' ');
    }
    if (formatted.isEmpty())
        formatted = v[Org].trimmed();
    if (formatted.isEmpty())
        return refused(QStringLiteral("formatted"),
                       QStringLiteral("the card has no name: give family, given, formatted or "
                                      "org"));
    const QString crlf = QStringLiteral("\r\n");
    QString card = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n");
    // N always has its five parts, empty or not, because readers tell them apart by position. The
    // semicolons between them are raw, while those inside a value are escaped: "Lee" and "Ann"
    // alone give "N:Lee;Ann;;;".
    card += QStringLiteral("N:") + vcardText(v[Family]) + u';' + vcardText(v[Given]) + u';' +
            vcardText(v[Middle]) + u';' + vcardText(v[Prefix]) + u';' + vcardText(v[Suffix]) + crlf;
    card += QStringLiteral("FN:") + vcardText(formatted) + crlf;
    if (!v[Org].isEmpty())
        card += QStringLiteral("ORG:") + vcardText(v[Org]) + crlf;
    if (!v[Title].isEmpty())
        card += QStringLiteral("TITLE:") + vcardText(v[Title]) + crlf;
    // Both numbers take the same path and differ only in the TYPE and in the field named by a
    // refusal. A blank cell is skipped, but a filled one that phoneNumber() rejects fails the
    // whole card.
    for (const auto& [field, type] : {std::pair{Phone, "VOICE"}, std::pair{Mobile, "CELL"}}) {
        if (v[field].trimmed().isEmpty())
            continue;
        QString reason;
        const QString number = phoneNumber(v[field], &reason);
        if (number.isEmpty())
            return refused(field == Phone ? QStringLiteral("phone") : QStringLiteral("mobile"),
                           reason);
        card += QStringLiteral("TEL;TYPE=%1:").arg(QLatin1String(type)) + number + crlf;
    }
    if (!v[Email].trimmed().isEmpty()) {
        QString reason;
        const QString address = emailAddress(v[Email], &reason);
        if (address.isEmpty())
            return refused(QStringLiteral("email"), reason);
        card += QStringLiteral("EMAIL;TYPE=INTERNET:") + address + crlf;
    }
    if (!v[Url].trimmed().isEmpty()) {
        // The address is written without escaping, so a line break must be refused here: it would
        // end the property and start another.
        const QString url = v[Url].trimmed();
        if (hasLineBreak(url) || url.contains(u' '))
            return refused(QStringLiteral("url"),
                           QStringLiteral("a web address holds no spaces or line breaks"));
        card += QStringLiteral("URL:") + url + crlf;
    }
    // One filled part is enough to write the address. The two empty parts after the colon are the
    // post office box and the extended address, which have no field here; the others must keep
    // their positions.
    if (!(v[Street] + v[City] + v[Region] + v[Postcode] + v[Country]).isEmpty())
        card += QStringLiteral("ADR;TYPE=WORK:;;") + vcardText(v[Street]) + u';' +
                vcardText(v[City]) + u';' + vcardText(v[Region]) + u';' + vcardText(v[Postcode]) +
                u';' + vcardText(v[Country]) + crlf;
    if (!v[Note].isEmpty())
        card += QStringLiteral("NOTE:") + vcardText(v[Note]) + crlf;
    card += QStringLiteral("END:VCARD\r\n");
    return Built{card, {}, {}};
}

Built buildMecard(const QStringList& v)
{
    // The indexes follow the mecard entry in contentKinds(): family, given, phone, email, url,
    // address, note.
    const QString& family = v[0];
    const QString& given = v[1];
    if (family.trimmed().isEmpty() && given.trimmed().isEmpty())
        return refused(QStringLiteral("family"),
                       QStringLiteral("the card has no name: give family or given"));
    // The raw comma separates family from given, which is why mecardText() escapes commas inside
    // either. "Lee" and "Ann" give "MECARD:N:Lee,Ann;".
    QString card = QStringLiteral("MECARD:N:") + mecardText(family);
    if (!given.isEmpty())
        card += u',' + mecardText(given);
    card += u';';
    if (!v[2].trimmed().isEmpty()) {
        QString reason;
        const QString number = phoneNumber(v[2], &reason);
        if (number.isEmpty())
            return refused(QStringLiteral("phone"), reason);
        card += QStringLiteral("TEL:") + number + u';';
    }
    if (!v[3].trimmed().isEmpty()) {
        QString reason;
        const QString address = emailAddress(v[3], &reason);
        if (address.isEmpty())
            return refused(QStringLiteral("email"), reason);
        card += QStringLiteral("EMAIL:") + mecardText(address) + u';';
    }
    if (!v[4].trimmed().isEmpty())
        card += QStringLiteral("URL:") + mecardText(v[4].trimmed()) + u';';
    if (!v[5].isEmpty())
        card += QStringLiteral("ADR:") + mecardText(v[5]) + u';';
    if (!v[6].isEmpty())
        card += QStringLiteral("NOTE:") + mecardText(v[6]) + u';';
    // Every field has closed itself with a semicolon; this extra one ends the card, which
    // therefore finishes in ";;".
    return Built{card + u';', {}, {}};
}

} // namespace compose
