#pragma once

#include "encoder/request.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace compose {

// A field of a content kind: its name (one lower-case word) and what it holds.
struct ContentField
{
    QString name;
    QString help;
};

// What a builder made of a row's fields: the text, or the field at fault
// and why (text empty then).
struct Built
{
    QString text;
    QString field;
    QString reason;
    bool ok() const { return reason.isEmpty(); }
};

// A kind of content made from fields: its word (--content), its title, its
// fields in order, the level its codes need at least, and its builder, which
// escapes each value by the format's rules and checks the row. values[i] is
// the value of fields[i] (empty when not given).
struct ContentKind
{
    QString word;
    QString title;
    std::vector<ContentField> fields;
    Built (*build)(const QStringList& values);
    encoder::Level minimumLevel = encoder::Level::L;
    // A field's value when none is given, as fields[i] for i in order; shorter: none.
    QStringList defaults = {};

    int fieldIndex(const QString& name) const;
    QStringList fieldNames() const;
};

// Every kind, in the order --help lists them.
const std::vector<ContentKind>& contentKinds();
// The kind of that word; nullptr when there is none.
const ContentKind* findContentKind(const QString& word);
// "wifi, vcard, ...": every kind's word.
QString contentKindWords();

// The builders, each a plain function over its kind's fields in order.
Built buildWifi(const QStringList& values);
Built buildVcard(const QStringList& values);
Built buildMecard(const QStringList& values);
Built buildMailto(const QStringList& values);
Built buildSms(const QStringList& values);
Built buildTel(const QStringList& values);
Built buildGeo(const QStringList& values);
Built buildEpc(const QStringList& values);
Built buildGs1DigitalLink(const QStringList& values);

// Checks used by several builders: a plausible telephone number (an
// international one, +, 7 to 15 digits, or a local one of 3 to 15 digits,
// with spaces, dots, dashes and brackets between digits), given back with
// only its digits and +, or empty with the reason.
QString phoneNumber(const QString& value, QString* reason);
// A plausible e-mail address: local@domain, no spaces or brackets; empty with the reason.
QString emailAddress(const QString& value, QString* reason);

// The checked forms used by the payment and product builders: an IBAN by
// its mod-97 check digits, a creditor reference by ISO 11649, a GTIN by its
// check digit (padded to 14 digits); each empty with the reason when it fails.
QString checkedIban(const QString& value, QString* reason);
QString checkedCreditorReference(const QString& value, QString* reason);
QString checkedGtin(const QString& value, QString* reason);

} // namespace compose
