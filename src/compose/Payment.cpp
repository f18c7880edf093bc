// The European payment QR (EPC069-12, version 002): a SEPA credit transfer.
#include "compose/Content.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace compose {

namespace {

// These values index the list v given to buildEpc, so their order has to match the order in which
// the fields are supplied. It is not the order of the payload, where the BIC stands before the
// name.
enum EpcField { Name, Iban, Bic, Amount, Purpose, Reference, Text };

// Counted in UTF-8 bytes of the finished payload, not in characters: a text of 140 two-byte
// letters alone takes 280 of them.
constexpr int kMaxEpcBytes = 331;

// A refusal carries an empty payload. The field is left empty too when the payment as a whole is
// too long and no single entry is to blame.
Built refused(const QString& field, const QString& reason)
{
    return Built{QString(), field, reason};
}

// The text without spaces, in capitals.
QString compact(const QString& value)
{
    // Tabs, line breaks and no-break spaces go as well as plain ones, so "gb82 west" pasted in
    // groups becomes "GB82WEST".
    QString out;
    for (const QChar c : value)
        if (!c.isSpace())
            out += c.toUpper();
    return out;
}

// The remainder mod 97 of the number a text of digits and capitals stands
// for, each letter as two digits (A = 10 ... Z = 35), as IBAN and ISO 11649
// checks read it after moving their first four characters to the end.
int mod97(const QString& text)
{
    // Taking the remainder after each character keeps it below 97, so the largest value in between
    // is 96 * 100 + 35 = 9635 and the length of the text cannot overflow an int.
    int remainder = 0;
    for (const QChar c : text) {
        // Holds for 0-9 and A-Z alone; checkedMod97 makes sure of that by matching the form before
        // it calls this function.
        const int value = c.isDigit() ? c.digitValue() : c.unicode() - u'A' + 10;
        // A letter stands for two digits and so shifts the remainder by 100: a remainder of 5
        // followed by B (11) gives 511, which leaves 26.
        remainder = (value >= 10 ? remainder * 100 : remainder * 10) + value;
        remainder %= 97;
    }
    return remainder;
}

// The value without spaces, in capitals, when it has the form and its
// check digits (the third and fourth characters) hold by mod 97 as IBAN and
// ISO 11649 read them; empty with the reason otherwise.
QString checkedMod97(const QString& value, const QRegularExpression& form, const QString& formText,
                     QString* reason)
{
    // Callers recognise a failure by the empty result, which works because neither form matches an
    // empty text. On success *reason is left untouched.
    const QString compacted = compact(value);
    if (!form.match(compacted).hasMatch()) {
        *reason = QStringLiteral("\"%1\" is not %2").arg(value, formText);
        return QString();
    }
    // "RF18539007547034" is read as "539007547034RF18", which leaves 1 and passes. The form has
    // already guaranteed the four leading characters that are moved to the end.
    if (mod97(compacted.mid(4) + compacted.left(4)) != 1) {
        *reason = QStringLiteral("%1 fails its check digits: a character is wrong").arg(compacted);
        return QString();
    }
    return compacted;
}

} // namespace

QString checkedIban(const QString& value, QString* reason)
{
    // Allows 15 to 34 characters in total. A country's own IBAN length is not looked at, so a
    // value too long or too short for its country is stopped by the check digits if at all.
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]{11,30}$"));
    return checkedMod97(value, form,
                        QStringLiteral("an IBAN: two letters, two check digits and up to 30 "
                                       "letters and digits"),
                        reason);
}

QString checkedCreditorReference(const QString& value, QString* reason)
{
    // Matched after compacting, so "rf18 5390 0754 7034" typed in small letters and groups is
    // accepted and returned as one word in capitals.
    static const QRegularExpression form(QStringLiteral("^RF[0-9]{2}[A-Z0-9]{1,21}$"));
    return checkedMod97(value, form,
                        QStringLiteral("a creditor reference (ISO 11649): RF, two check digits "
                                       "and up to 21 letters and digits"),
                        reason);
}

// Needs v to hold an entry for each EpcField value, blank where nothing was given. Fields are
// checked one after the other and the first that fails is returned, so later problems show up only
// once earlier ones are solved.
Built buildEpc(const QStringList& v)
{
    const QString name = v[Name].trimmed();
    if (name.isEmpty())
        return refused(QStringLiteral("name"), QStringLiteral("the beneficiary has no name"));
    if (name.size() > 70)
        return refused(QStringLiteral("name"),
                       QStringLiteral("%1 characters; at most 70").arg(name.size()));
    QString reason;
    // The reason would quote an empty text when nothing was typed, so a blank field gets its own
    // message below.
    const QString iban = checkedIban(v[Iban], &reason);
    if (iban.isEmpty())
        return refused(QStringLiteral("iban"),
                       v[Iban].trimmed().isEmpty() ? QStringLiteral("there is no IBAN") : reason);
    // The BIC is optional: an empty one passes and leaves its line of the payload empty.
    const QString bic = compact(v[Bic]);
    static const QRegularExpression bicForm(
        QStringLiteral("^[A-Z]{4}[A-Z]{2}[A-Z0-9]{2}([A-Z0-9]{3})?$"));
    if (!bic.isEmpty() && !bicForm.match(bic).hasMatch())
        return refused(QStringLiteral("bic"),
                       QStringLiteral("\"%1\" is not a BIC: 8 or 11 letters and digits, the "
                                      "country's letters 5 and 6")
                           .arg(v[Bic]));
    QString amount;
    if (!v[Amount].trimmed().isEmpty()) {
        // Up to nine digits before the point or comma and two after it. Thousands separators do
        // not fit: "1,234" is refused because three digits follow the comma.
        static const QRegularExpression amountForm(
            QStringLiteral(R"(^(?:EUR)?\s*([0-9]{1,9})(?:[.,]([0-9]{1,2}))?$)"));
        const QRegularExpressionMatch match = amountForm.match(v[Amount].trimmed());
        if (!match.hasMatch())
            return refused(
                QStringLiteral("amount"),
                QStringLiteral("\"%1\" is not an amount in euro such as 12.50").arg(v[Amount]));
        // Whole cents avoid the rounding of floating point. "12,5" is captured as "12" and "5",
        // the "5" is filled up to "50", and the result is 1250; without decimals the filling gives
        // "00".
        const qlonglong cents =
            match.captured(1).toLongLong() * 100 + match.captured(2).leftJustified(2, u'0').toInt();
        // "0" and "0.00" have the right form and are caught here.
        if (cents < 1)
            return refused(QStringLiteral("amount"),
                           QStringLiteral("%1 is below 0.01 euro").arg(v[Amount].trimmed()));
        // The cents are padded to two digits and the separator becomes a point, so 1205 cents are
        // written "EUR12.05".
        amount = QStringLiteral("EUR%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0'));
    }
    const QString purpose = compact(v[Purpose]);
    static const QRegularExpression purposeForm(QStringLiteral("^[A-Z0-9]{4}$"));
    if (!purpose.isEmpty() && !purposeForm.match(purpose).hasMatch())
        return refused(QStringLiteral("purpose"),
                       QStringLiteral("\"%1\" is not a purpose code of 4 letters").arg(v[Purpose]));
    QString reference;
    if (!v[Reference].trimmed().isEmpty()) {
        reference = checkedCreditorReference(v[Reference], &reason);
        if (reference.isEmpty())
            return refused(QStringLiteral("reference"), reason);
    }
    const QString text = v[Text].trimmed();
    // Tested on the cleaned values, so a field holding nothing but spaces does not count as given.
    if (!reference.isEmpty() && !text.isEmpty())
        return refused(QStringLiteral("text"),
                       QStringLiteral("give a reference or a text, not both"));
    if (text.size() > 140)
        return refused(QStringLiteral("text"),
                       QStringLiteral("%1 characters; at most 140").arg(text.size()));
    // The payload tells its fields apart by line, so a break inside one would shift those after
    // it. Name and text are the two that can still hold one: the others were compacted or rebuilt
    // from checked digits.
    for (const auto& [field, value] :
         {std::pair{QStringLiteral("name"), name}, std::pair{QStringLiteral("text"), text}})
        if (value.contains(u'\n') || value.contains(u'\r'))
            return refused(field, QStringLiteral("a line break is not allowed"));
    // A line's position gives it its meaning, so an optional field left out must stay in the list
    // as an empty line.
    const QStringList lines = {QStringLiteral("BCD"),
                               QStringLiteral("002"),
                               QStringLiteral("1"),
                               QStringLiteral("SCT"),
                               bic,
                               name,
                               iban,
                               amount,
                               purpose,
                               reference,
                               text};
    QString payload = lines.join(u'\n');
    // Drops the empty fields at the end: with no amount, purpose, reference or text, the payload
    // ends with the IBAN. Empty lines before a filled field stay, and the IBAN, which is not empty
    // here, stops the loop.
    while (payload.endsWith(u'\n'))
        payload.chop(1);
    // Measured after the trailing breaks are gone, so they do not count towards the limit.
    const qsizetype bytes = payload.toUtf8().size();
    if (bytes > kMaxEpcBytes)
        return refused(QString(), QStringLiteral("the payment is %1 bytes; an EPC code holds at "
                                                 "most %2")
                                      .arg(bytes)
                                      .arg(kMaxEpcBytes));
    return Built{payload, {}, {}};
}

} // namespace compose
