/*
 * Holds the table of content kinds and the phone and e-mail checks that several builders share.
 * Each entry ties a word to its titled fields, its builder, its minimum level and its defaults,
 * and the lookups search that one table, so a new entry shows up in the lookup and in the list of
 * words alike. Callers find a kind by word, place values with fieldIndex() and hand them to build
 * in field order. The two checks return the cleaned value, or an empty string with the reason
 * filled in.
 */
#include "compose/Content.h"

#include <QRegularExpression>

namespace compose {

// The match is exact, including case: "SSID" does not find "ssid". The result is a position in the
// value list given to build, and -1 means there is no such field.
int ContentKind::fieldIndex(const QString& name) const
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return int(i);
    return -1;
}

// Keeps the table's order, so a message that lists the names shows them as the builder expects
// them.
QStringList ContentKind::fieldNames() const
{
    QStringList names;
    for (const ContentField& field : fields)
        names.append(field.name);
    return names;
}

// Returns a reference to a single table that lives until the program ends, so pointers to its
// entries can be kept, as Composer does with the kind it finds.
const std::vector<ContentKind>& contentKinds()
{
    using F = ContentField;
    // Built on the first call; the language makes that initialisation safe between threads. The
    // order of an entry's fields is a contract with its builder, which reads values by index:
    // swapping two fields here without changing the builder would swap their contents. The
    // trailing members are positional too, so an entry with defaults must spell out its level
    // first, even when that is L. Defaults line up with the fields from the front, so a single one
    // belongs to the first field.
    static const std::vector<ContentKind> kinds = {
        {QStringLiteral("wifi"),
         QStringLiteral("Wi-Fi network"),
         {F{QStringLiteral("type"), QStringLiteral("WPA, WEP or nopass")},
          F{QStringLiteral("ssid"), QStringLiteral("the network's name")},
          F{QStringLiteral("password"), QStringLiteral("its password (WPA: 8 to 63 characters)")},
          F{QStringLiteral("hidden"), QStringLiteral("true when the network is hidden")}},
         buildWifi},
        {QStringLiteral("vcard"),
         QStringLiteral("contact card (vCard 3.0)"),
         {F{QStringLiteral("family"), QStringLiteral("family name")},
          F{QStringLiteral("given"), QStringLiteral("given name")},
          F{QStringLiteral("middle"), QStringLiteral("middle names")},
          F{QStringLiteral("prefix"), QStringLiteral("honorific prefix")},
          F{QStringLiteral("suffix"), QStringLiteral("honorific suffix")},
          F{QStringLiteral("formatted"), QStringLiteral("the name as shown (default: the parts)")},
          F{QStringLiteral("org"), QStringLiteral("organisation")},
          F{QStringLiteral("title"), QStringLiteral("job title")},
          F{QStringLiteral("phone"), QStringLiteral("telephone number")},
          F{QStringLiteral("mobile"), QStringLiteral("mobile number")},
          F{QStringLiteral("email"), QStringLiteral("e-mail address")},
          F{QStringLiteral("url"), QStringLiteral("web address")},
          F{QStringLiteral("street"), QStringLiteral("street address")},
          F{QStringLiteral("city"), QStringLiteral("city")},
          F{QStringLiteral("region"), QStringLiteral("region or state")},
          F{QStringLiteral("postcode"), QStringLiteral("postal code")},
          F{QStringLiteral("country"), QStringLiteral("country")},
          F{QStringLiteral("note"), QStringLiteral("note")}},
         buildVcard},
        {QStringLiteral("mecard"),
         QStringLiteral("contact card (MECARD)"),
         {F{QStringLiteral("family"), QStringLiteral("family name")},
          F{QStringLiteral("given"), QStringLiteral("given name")},
          F{QStringLiteral("phone"), QStringLiteral("telephone number")},
          F{QStringLiteral("email"), QStringLiteral("e-mail address")},
          F{QStringLiteral("url"), QStringLiteral("web address")},
          F{QStringLiteral("address"), QStringLiteral("postal address on one line")},
          F{QStringLiteral("note"), QStringLiteral("note")}},
         buildMecard},
        {QStringLiteral("mailto"),
         QStringLiteral("e-mail to write (mailto:)"),
         {F{QStringLiteral("to"), QStringLiteral("addresses, separated by commas")},
          F{QStringLiteral("cc"), QStringLiteral("copies to")},
          F{QStringLiteral("subject"), QStringLiteral("subject")},
          F{QStringLiteral("body"), QStringLiteral("text of the message")}},
         buildMailto},
        {QStringLiteral("sms"),
         QStringLiteral("text message to send (sms:)"),
         {F{QStringLiteral("number"), QStringLiteral("telephone number")},
          F{QStringLiteral("body"), QStringLiteral("text of the message")}},
         buildSms},
        {QStringLiteral("tel"),
         QStringLiteral("telephone call (tel:)"),
         {F{QStringLiteral("number"), QStringLiteral("telephone number")}},
         buildTel},
        {QStringLiteral("geo"),
         QStringLiteral("place on the map (geo:)"),
         {F{QStringLiteral("latitude"), QStringLiteral("degrees north, -90 to 90")},
          F{QStringLiteral("longitude"), QStringLiteral("degrees east, -180 to 180")},
          F{QStringLiteral("altitude"), QStringLiteral("metres (optional)")}},
         buildGeo},
        {QStringLiteral("epc"),
         QStringLiteral("SEPA credit transfer (EPC QR)"),
         {F{QStringLiteral("name"), QStringLiteral("beneficiary, at most 70 characters")},
          F{QStringLiteral("iban"), QStringLiteral("beneficiary's IBAN")},
          F{QStringLiteral("bic"), QStringLiteral("beneficiary's BIC (optional)")},
          F{QStringLiteral("amount"), QStringLiteral("in euro, 0.01 to 999999999.99")},
          F{QStringLiteral("purpose"), QStringLiteral("purpose code of 4 letters (optional)")},
          F{QStringLiteral("reference"), QStringLiteral("creditor reference (ISO 11649, RF...)")},
          F{QStringLiteral("text"), QStringLiteral("or a text for the payee, at most 140")}},
         buildEpc,
         encoder::Level::M},
        {QStringLiteral("gs1-digital-link"),
         QStringLiteral("product link (GS1 Digital Link)"),
         {F{QStringLiteral("domain"), QStringLiteral("the link's host (default: id.gs1.org)")},
          F{QStringLiteral("gtin"), QStringLiteral("GTIN of 8, 12, 13 or 14 digits")},
          F{QStringLiteral("lot"), QStringLiteral("batch or lot, at most 20 characters")},
          F{QStringLiteral("serial"), QStringLiteral("serial number, at most 20 characters")},
          F{QStringLiteral("expiry"), QStringLiteral("expiry date, YYMMDD or YYYY-MM-DD")}},
         buildGs1DigitalLink,
         encoder::Level::L,
         {QStringLiteral("id.gs1.org")}},
    };
    return kinds;
}

// Compares words exactly, so "WiFi" finds nothing. The pointer leads into the static table and
// must not be deleted.
const ContentKind* findContentKind(const QString& word)
{
    for (const ContentKind& kind : contentKinds())
        if (kind.word == word)
            return &kind;
    return nullptr;
}

// Read from the table at each call, so an error message built from it cannot fall behind the kinds
// that exist.
QString contentKindWords()
{
    QStringList words;
    for (const ContentKind& kind : contentKinds())
        words.append(kind.word);
    return words.join(QStringLiteral(", "));
}

// Copies the digits, drops the separators, then judges the count. "+43 (1) 234-567" gives
// "+431234567", which has 9 digits. reason must point to a string; it is written only on failure.
QString phoneNumber(const QString& value, QString* reason)
{
    QString number;
    bool international = false;
    // Trimmed first, so that a plus after leading spaces still counts as the first character.
    const QString given = value.trimmed();
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QChar c = given[i];
        // A plus is accepted at the very start only. Anywhere else it falls through to the
        // separator test and is refused, as in "(+43) 1234567".
        if (c == u'+' && i == 0) {
            international = true;
            // Compared with 0 to 9 directly, as QChar::isDigit() would also let through the digits
            // of other scripts.
            number += c;
        } else if (c >= u'0' && c <= u'9') {
            number += c;
        } else if (!QStringView(u" .-()/").contains(c)) {
            *reason = QStringLiteral("\"%1\" is not a telephone number: \"%2\" is neither a "
                                     "digit nor a separator")
                          .arg(value, QString(c));
            return QString();
        }
    }
    // The plus is in number but is not a digit, so it is left out of the count: "+4312345" counts
    // 7, the least allowed.
    const qsizetype digits = number.size() - (international ? 1 : 0);
    // The count is tested before number[1], so a lone "+" is refused without reading past its end.
    // A 0 after the plus is refused because no country code starts with one.
    if (international && (digits < 7 || digits > 15 || number[1] == u'0')) {
        *reason = QStringLiteral("\"%1\" is not an international number: + and 7 to 15 digits, "
                                 "the first not 0")
                      .arg(value);
        return QString();
    }
    // Local numbers may be as short as "112" and may start with 0. Input that is blank or holds
    // separators alone ends here with no digits.
    if (!international && (digits < 3 || digits > 15)) {
        *reason = QStringLiteral("\"%1\" is not a telephone number: 3 to 15 digits, or + and "
                                 "7 to 15")
                      .arg(value);
        return QString();
    }
    // Not empty at this point, so callers can take an empty result as failure.
    return number;
}

QString emailAddress(const QString& value, QString* reason)
{
    // Compiled once and reused for every row. The excluded characters include the comma, which
    // buildMailto() uses to separate addresses, and no space or line break can match inside an
    // address. The last part of the domain may not be empty, so "ann@example." fails.
    static const QRegularExpression address(
        QStringLiteral(R"(^[^\s@<>(),;:"\[\]\\]+@[^\s@<>(),;:"\[\]\\]+\.[^\s@<>(),;:"\[\]\\.]+$)"));
    const QString given = value.trimmed();
    if (!address.match(given).hasMatch()) {
        *reason = QStringLiteral("\"%1\" is not an e-mail address").arg(value);
        return QString();
    }
    return given;
}

} // namespace compose
