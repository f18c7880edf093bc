// The builders of short messages: Wi-Fi networks and the URI schemes mailto,
// sms, tel and geo.
#include "compose/Content.h"

#include "compose/Template.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace compose {

namespace {

Built refused(const QString& field, const QString& reason)
{
    // The reason is what makes ok() false, so it must not be empty.
    return Built{QString(), field, reason};
}

// A Wi-Fi value: \ ; , : and " each after a backslash.
QString wifiEscaped(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        // These characters have a meaning in the WIFI: syntax; unescaped, the semicolon in a name
        // such as "Cafe;1" would end the field early. It is written as "Cafe\;1".
        if (QStringView(u"\\;,:\"").contains(c))
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

// A yes-or-no cell: true, yes, 1, x (hidden) or false, no, 0, empty.
std::optional<bool> yesOrNo(const QString& value)
{
    // Case and outer spaces do not matter, so " Yes " is true. An empty cell means false, which
    // lets the field be left out, while an unknown word gives nullopt so that the caller can
    // refuse it instead of guessing.
    const QString word = value.trimmed().toLower();
    if (word.isEmpty() || word == QLatin1String("false") || word == QLatin1String("no") ||
        word == QLatin1String("0"))
        return false;
    if (word == QLatin1String("true") || word == QLatin1String("yes") ||
        word == QLatin1String("1") || word == QLatin1String("x"))
        return true;
    return std::nullopt;
}

// A body, subject or other text of a URI query: percent-encoded, line
// breaks as CR LF (RFC 6068 asks for %0D%0A).
QString queryValue(QString text)
{
    // The order matters: all breaks are first reduced to LF, then widened to CR LF. Replacing LF
    // directly would turn an existing CR LF into CR CR LF. "a\r\nb\rc" becomes "a\nb\nc" and then
    // has two CR LF breaks. The encoding comes last, so that the breaks are encoded too.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\n', QStringLiteral("\r\n"));
    return percentEncoded(text);
}

// A decimal number as written: optional minus, digits, optional fraction.
bool isDecimal(const QString& text)
{
    // Accepts "48" and "-0.5", but not "+3", ".5", "5." or "1e3". Text that passes is copied into
    // the geo: link as it stands.
    static const QRegularExpression decimal(QStringLiteral(R"(^-?[0-9]+(\.[0-9]+)?$)"));
    return decimal.match(text).hasMatch();
}

} // namespace

// Normalises the type, checks that type and password agree, and only then writes the fields, so a
// refusal never leaves partial text. Type "wpa", name "Cafe" and password "abcdefgh" give
// "WIFI:T:WPA;S:Cafe;P:abcdefgh;;".
Built buildWifi(const QStringList& values)
{
    const QString typeGiven = values[0].trimmed();
    // Name and password are used untrimmed, since spaces can be part of either.
    const QString& ssid = values[1];
    const QString& password = values[2];
    QString type;
    // The type is matched in any case but written in the table's spelling. It stays empty both
    // when none was given and when it is unknown; the next check tells these apart.
    for (const char* known : {"WPA", "WEP", "nopass"})
        if (typeGiven.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            type = QLatin1String(known);
    if (!typeGiven.isEmpty() && type.isEmpty())
        return refused(QStringLiteral("type"),
                       QStringLiteral("\"%1\" is not WPA, WEP or nopass").arg(typeGiven));
    if (ssid.isEmpty())
        return refused(QStringLiteral("ssid"), QStringLiteral("the network has no name"));
    // After this check and the next, a password is present exactly when the type is WPA or WEP.
    // With neither type nor password the network is written without a T field.
    if (!password.isEmpty() && (type.isEmpty() || type == QLatin1String("nopass")))
        return refused(QStringLiteral("type"),
                       QStringLiteral("a password needs the type WPA or WEP"));
    if (password.isEmpty() && (type == QLatin1String("WPA") || type == QLatin1String("WEP")))
        return refused(QStringLiteral("password"),
                       QStringLiteral("a %1 network needs a password").arg(type));
    if (type == QLatin1String("WPA") && (password.size() < 8 || password.size() > 63))
        return refused(QStringLiteral("password"),
                       QStringLiteral("a WPA password has 8 to 63 characters; this one has %1")
                           .arg(password.size()));
    const std::optional<bool> hidden = yesOrNo(values[3]);
    if (!hidden)
        return refused(QStringLiteral("hidden"),
                       QStringLiteral("\"%1\" is not true or false").arg(values[3]));
    QString text = QStringLiteral("WIFI:");
    if (!type.isEmpty())
        text += QStringLiteral("T:") + type + u';';
    text += QStringLiteral("S:") + wifiEscaped(ssid) + u';';
    if (!password.isEmpty())
        text += QStringLiteral("P:") + wifiEscaped(password) + u';';
    if (*hidden)
        text += QStringLiteral("H:true;");
    // The last semicolon closes the whole text, after the one that ended the last field.
    return Built{text + u';', {}, {}};
}

Built buildMailto(const QStringList& values)
{
    // Checks and encodes one comma-separated list, writing out only if every address passes; the
    // first bad one refuses the row under the given field name. An empty list gives an empty
    // result and no error, which is how cc stays optional.
    const auto addresses = [](const QString& field, const QString& list, QString* out) {
        QStringList encoded;
        for (const QString& one : list.split(u',', Qt::SkipEmptyParts)) {
            QString reason;
            const QString address = emailAddress(one, &reason);
            if (address.isEmpty())
                return refused(field, reason);
            // RFC 6068: the address percent-encoded, its @ kept.
            encoded.append(
                percentEncoded(address).replace(QStringLiteral("%40"), QStringLiteral("@")));
        }
        *out = encoded.join(u',');
        return Built{};
    };
    QString to;
    QString cc;
    if (values[0].trimmed().isEmpty())
        return refused(QStringLiteral("to"), QStringLiteral("there is no address"));
    if (Built b = addresses(QStringLiteral("to"), values[0], &to); !b.ok())
        return b;
    if (Built b = addresses(QStringLiteral("cc"), values[1], &cc); !b.ok())
        return b;
    QStringList query;
    if (!cc.isEmpty())
        query.append(QStringLiteral("cc=") + cc);
    if (!values[2].isEmpty())
        query.append(QStringLiteral("subject=") + queryValue(values[2]));
    if (!values[3].isEmpty())
        query.append(QStringLiteral("body=") + queryValue(values[3]));
    QString text = QStringLiteral("mailto:") + to;
    if (!query.isEmpty())
        text += u'?' + query.join(u'&');
    return Built{text, {}, {}};
}

// The number is required and is written with its separators removed; the body is optional. "+43 1
// 234567" with body "Hi" gives "sms:+431234567?body=Hi".
Built buildSms(const QStringList& values)
{
    QString reason;
    const QString number = phoneNumber(values[0], &reason);
    if (number.isEmpty())
        return refused(QStringLiteral("number"), reason);
    QString text = QStringLiteral("sms:") + number;
    if (!values[1].isEmpty())
        text += QStringLiteral("?body=") + queryValue(values[1]);
    return Built{text, {}, {}};
}

Built buildTel(const QStringList& values)
{
    QString reason;
    const QString number = phoneNumber(values[0], &reason);
    if (number.isEmpty())
        return refused(QStringLiteral("number"), reason);
    // phoneNumber() leaves only digits and a leading plus, so nothing here needs encoding.
    return Built{QStringLiteral("tel:") + number, {}, {}};
}

Built buildGeo(const QStringList& values)
{
    const QString latitude = values[0].trimmed();
    const QString longitude = values[1].trimmed();
    const QString altitude = values[2].trimmed();
    const auto inRange = [](const QString& field, const QString& value, double limit) {
        if (!isDecimal(value))
            return refused(field, QStringLiteral("\"%1\" is not a number of degrees such as "
                                                 "48.2082")
                                      .arg(value));
        if (std::abs(value.toDouble()) > limit)
            return refused(
                field, QStringLiteral("%1 is not within -%2 and %2 degrees").arg(value).arg(limit));
        return Built{};
    };
    if (Built b = inRange(QStringLiteral("latitude"), latitude, 90); !b.ok())
        return b;
    if (Built b = inRange(QStringLiteral("longitude"), longitude, 180); !b.ok())
        return b;
    // Altitude is optional and has no range check, only a check of its form.
    if (!altitude.isEmpty() && !isDecimal(altitude))
        return refused(QStringLiteral("altitude"),
                       QStringLiteral("\"%1\" is not a number of metres").arg(altitude));
    // Uses the text as typed rather than the parsed double, so no digits are rounded or added:
    // "48.20" stays "48.20".
    QString text = QStringLiteral("geo:") + latitude + u',' + longitude;
    if (!altitude.isEmpty())
        text += u',' + altitude;
    return Built{text, {}, {}};
}

} // namespace compose
