// Every content builder over a table of rows: the payload it makes, with
// each value escaped by its format's rules, and the rows it refuses, each
// named with its field and reason.
#include "compose/Composer.h"
#include "compose/Content.h"
#include "table/TableFile.h"

#include <QtTest>

namespace {

// Fields as "name=value" in any order; the others empty (or their default).
QStringList valuesOf(const compose::ContentKind& kind, const QStringList& given)
{
    // The result holds one value per field, in the kind's field order, since build() takes values
    // by position and not by name.
    QStringList values;
    // value() gives an empty string for a position without a default, so each field gets an entry
    // here and the assignment by index further down stays in range.
    for (std::size_t i = 0; i < kind.fields.size(); ++i)
        values.append(kind.defaults.value(qsizetype(i)));
    for (const QString& pair : given) {
        // Only the first "=" separates, so a value may hold more of them. Each entry of given
        // needs one: "ssid=Lab" splits into the name "ssid" and the value "Lab".
        const qsizetype equals = pair.indexOf(u'=');
        const int index = kind.fieldIndex(pair.left(equals));
        // A misspelt field name is a mistake in the table, not a refusal by the builder, so it
        // aborts the whole test program instead of failing one row.
        if (index < 0)
            qFatal("no field %s", qPrintable(pair));
        // A field given twice keeps its last value, and a given value replaces the default even
        // when it is empty.
        values[index] = pair.mid(equals + 1);
    }
    return values;
}

} // namespace

// Checks the content kinds and the composer's use of them. Qt Test runs builds() once per row of
// builds_data(), pairing the two by the "_data" suffix; each row goes through findContentKind(),
// valuesOf() and the kind's build(). The remaining slots need no table: they look at the field
// names of the kinds and at what a Composer refuses before it has seen a row. No state is shared
// between the slots, so they can be run singly.
class TestContent : public QObject
{
    Q_OBJECT

private slots:
    // Each row streams its values in the order of the columns below. Apart from the one under
    // test, the fields of a refused row should be valid, or another check may answer first.
    void builds_data()
    {
        // The word findContentKind() looks up; an unknown one fails the row before anything is
        // built.
        QTest::addColumn<QString>("kind");
        // Entries for valuesOf(), in any order; fields left out take their defaults.
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("expected"); // the text, or "field: reason" of a refusal
        // Chooses which half of the result builds() compares: the text, or the field and reason.
        QTest::addColumn<bool>("refused");

        // Wi-Fi
        QTest::newRow("wifi, every special character escaped")
            << "wifi"
            << QStringList{"type=wpa", "ssid=Café \"A\";B", "password=p\\a;s,s:w\"d", "hidden=yes"}
            << "WIFI:T:WPA;S:Café \\\"A\\\"\\;B;P:p\\\\a\\;s\\,s\\:w\\\"d;H:true;;" << false;
        // With no type, password or hidden given, the T, P and H parts are left out altogether,
        // not written empty; the closing ";;" stays.
        QTest::newRow("wifi, open network")
            << "wifi" << QStringList{"ssid=Guest"} << "WIFI:S:Guest;;" << false;
        // Unlike an empty type, an explicit nopass is written out. It stays in lower case, while
        // "wpa" in the first row becomes "WPA".
        QTest::newRow("wifi, nopass") << "wifi" << QStringList{"type=nopass", "ssid=Guest"}
                                      << "WIFI:T:nopass;S:Guest;;" << false;
        // The refusal names the type, the field that is missing, and not the password that was
        // given.
        QTest::newRow("wifi, password without type")
            << "wifi" << QStringList{"ssid=Lab", "password=secret123"}
            << "type: a password needs the type WPA or WEP" << true;
        // This row and the next two sit at the limits: 7 is one short of the least length, 64 one
        // past the greatest, and 63 is still taken.
        QTest::newRow("wifi, WPA password of 7")
            << "wifi" << QStringList{"type=WPA", "ssid=Lab", "password=1234567"}
            << "password: a WPA password has 8 to 63 characters; this one has 7" << true;
        QTest::newRow("wifi, WPA password of 64")
            << "wifi" << QStringList{"type=WPA", "ssid=Lab", "password=" + QString(64, u'k')}
            << "password: a WPA password has 8 to 63 characters; this one has 64" << true;
        QTest::newRow("wifi, WPA password of 63")
            << "wifi" << QStringList{"type=WPA", "ssid=L", "password=" + QString(63, u'k')}
            << "WIFI:T:WPA;S:L;P:" + QString(63, u'k') + ";;" << false;
        QTest::newRow("wifi, unknown type") << "wifi" << QStringList{"type=WPA3", "ssid=Lab"}
                                            << "type: \"WPA3\" is not WPA, WEP or nopass" << true;
        QTest::newRow("wifi, no ssid")
            << "wifi" << QStringList{"type=nopass"} << "ssid: the network has no name" << true;
        // The first row shows that "yes" is accepted too and comes out as H:true; a word that is
        // neither a yes nor a no is refused, not read as false.
        QTest::newRow("wifi, hidden not a yes or no")
            << "wifi" << QStringList{"ssid=Lab", "hidden=maybe"}
            << "hidden: \"maybe\" is not true or false" << true;

        // vCard
        QTest::newRow("vcard, escaping and line ends")
            << "vcard"
            << QStringList{"family=Doe, Jr.",
                           "given=Jane;Ann",
                           "org=A\\B",
                           "title=CEO",
                           "phone=+47 22 33 44 55",
                           "email=jane@example.com",
                           "url=https://example.com/a,b",
                           "street=Main St 1",
                           "city=Oslo",
                           "postcode=0150",
                           "country=Norway",
                           "note=line one\nline two"}
            << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe\\, Jr.;Jane\\;Ann;;;\r\n"
               "FN:Jane\\;Ann Doe\\, "
               "Jr.\r\nORG:A\\\\B\r\nTITLE:CEO\r\nTEL;TYPE=VOICE:+4722334455\r\n"
               "EMAIL;TYPE=INTERNET:jane@example.com\r\nURL:https://example.com/a,b\r\n"
               "ADR;TYPE=WORK:;;Main St 1;Oslo;;0150;Norway\r\nNOTE:line one\\nline two\r\n"
               "END:VCARD\r\n"
            << false;
        // FN falls back to the organisation when no personal name is given. The N line is still
        // written, with its five parts empty, while unused lines such as TEL and ADR are dropped.
        QTest::newRow("vcard, organisation only")
            << "vcard" << QStringList{"org=ACME"}
            << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:ACME\r\nORG:ACME\r\nEND:VCARD\r\n"
            << false;
        // Four fields could supply the name, so the refusal is filed under one of them,
        // "formatted", and its text lists all four.
        QTest::newRow("vcard, no name") << "vcard" << QStringList{"email=a@b.org"}
                                        << "formatted: the card has no name: give family, "
                                           "given, formatted or org"
                                        << true;
        QTest::newRow("vcard, bad e-mail") << "vcard" << QStringList{"given=A", "email=a.b.org"}
                                           << "email: \"a.b.org\" is not an e-mail address" << true;
        // The message quotes the first character that does not fit, here the "c" of "call me".
        QTest::newRow("vcard, bad mobile")
            << "vcard" << QStringList{"given=A", "mobile=call me"}
            << "mobile: \"call me\" is not a telephone number: \"c\" is neither a digit nor a "
               "separator"
            << true;
        // MECARD
        QTest::newRow("mecard, escaping") << "mecard"
                                          << QStringList{"family=Doe",
                                                         "given=Jane",
                                                         "phone=(030) 1234-567",
                                                         "email=jane@example.com",
                                                         "address=Main St 1; Oslo, NO",
                                                         "note=a:b\\c"}
                                          << "MECARD:N:Doe,Jane;TEL:0301234567;EMAIL:jane@example."
                                             "com;ADR:Main St 1\\; Oslo\\, NO;NOTE:a\\:b\\\\c;;"
                                          << false;
        // An organisation is not offered as a way out here, as it is for the vCard: the reason
        // lists family and given alone.
        QTest::newRow("mecard, no name")
            << "mecard" << QStringList{"phone=12345"}
            << "family: the card has no name: give family or given" << true;
        // mailto, sms, tel
        QTest::newRow("mailto, query percent-encoded")
            << "mailto"
            << QStringList{"to=a@example.com, b+x@example.org", "cc=c@example.net",
                           "subject=Hi & bye?", "body=Line 1\nÅ=2"}
            << "mailto:a@example.com,b%2Bx@example.org?cc=c@example.net&subject=Hi%20%26%20bye%3F"
               "&body=Line%201%0D%0A%C3%85%3D2"
            << false;
        QTest::newRow("mailto, no address")
            << "mailto" << QStringList{"subject=x"} << "to: there is no address" << true;
        // The address in "to" is valid, so the refusal can only come from the check on cc and must
        // carry that field's name.
        QTest::newRow("mailto, bad cc") << "mailto" << QStringList{"to=a@b.org", "cc=nobody"}
                                        << "cc: \"nobody\" is not an e-mail address" << true;
        // Blanks, brackets and hyphens drop out of the number and the leading + stays. The body is
        // percent-encoded, so its "&" and "?" cannot be read as part of the query: "4 & 5?"
        // becomes "4%20%26%205%3F".
        QTest::newRow("sms, body")
            << "sms" << QStringList{"number=+1 (510) 555-0101", "body=Table 4 & 5?"}
            << "sms:+15105550101?body=Table%204%20%26%205%3F" << false;
        // Three digits are the fewest a number without + may have, which lets short emergency
        // numbers through.
        QTest::newRow("tel, local") << "tel" << QStringList{"number=112"} << "tel:112" << false;
        QTest::newRow("tel, international with dots")
            << "tel" << QStringList{"number=+49.30.1234567"} << "tel:+49301234567" << false;
        // After the + stand four digits, 4912, below the minimum of 7. A leading + selects the
        // international rule and its own message.
        QTest::newRow("tel, too short international")
            << "tel" << QStringList{"number=+49 12"}
            << "number: \"+49 12\" is not an international number: + and 7 to 15 digits, the "
               "first not 0"
            << true;
        // "0800" and the hyphen pass, so the first character to blame is the "F".
        QTest::newRow("tel, letters") << "tel" << QStringList{"number=0800-FLOWERS"}
                                      << "number: \"0800-FLOWERS\" is not a telephone number: "
                                         "\"F\" is neither a digit nor a separator"
                                      << true;
        // 16 digits, one more than the 15 allowed. All the characters are valid, so the reason
        // speaks of the length.
        QTest::newRow("tel, too long") << "tel" << QStringList{"number=1234567890123456"}
                                       << "number: \"1234567890123456\" is not a telephone "
                                          "number: 3 to 15 digits, or + and 7 to 15"
                                       << true;
        // geo
        QTest::newRow("geo") << "geo" << QStringList{"latitude=48.2082", "longitude=-16.3738"}
                             << "geo:48.2082,-16.3738" << false;
        // -90 and 180 are the ends of their ranges and still allowed. The altitude is added as a
        // third number only when given; the row before has two.
        QTest::newRow("geo, altitude")
            << "geo" << QStringList{"latitude=-90", "longitude=180", "altitude=12.5"}
            << "geo:-90,180,12.5" << false;
        QTest::newRow("geo, latitude out of range")
            << "geo" << QStringList{"latitude=90.5", "longitude=0"}
            << "latitude: 90.5 is not within -90 and 90 degrees" << true;
        // A decimal comma is refused here, since the comma separates the coordinates in the
        // payload. The euro amount further down does accept one: "12,5" gives EUR12.50.
        QTest::newRow("geo, longitude not a number")
            << "geo" << QStringList{"latitude=1", "longitude=16,37"}
            << "longitude: \"16,37\" is not a number of degrees such as 48.2082" << true;
        // EPC
        QTest::newRow("epc, reference")
            << "epc"
            << QStringList{"name=Red Cross of Belgium",
                           "iban=be71 0961 2345 6769",
                           "bic=bpotbeb1",
                           "amount=12,5",
                           "purpose=CHAR",
                           "reference=RF18 5390 0754 7034"}
            << "BCD\n002\n1\nSCT\nBPOTBEB1\nRed Cross of Belgium\nBE71096123456769\nEUR12.50\n"
               "CHAR\nRF18539007547034"
            << false;
        // The lines of this payload are known by their position, so empty ones before the last
        // used line must stay. BIC is empty between SCT and the name; amount, purpose and
        // reference are empty between the IBAN and the text.
        QTest::newRow("epc, text, no BIC or amount")
            << "epc" << QStringList{"name=Zoë", "iban=DE89370400440532013000", "text=Inv 7"}
            << "BCD\n002\n1\nSCT\n\nZoë\nDE89370400440532013000\n\n\n\nInv 7" << false;
        // The IBAN of the row above with its last digit changed from 0 to 1: the form is still
        // right, so only the check digits can catch it.
        QTest::newRow("epc, IBAN check digits")
            << "epc" << QStringList{"name=X", "iban=DE89370400440532013001"}
            << "iban: DE89370400440532013001 fails its check digits: a character is wrong" << true;
        // Fails on its form, before check digits mean anything, and so gets the other message.
        QTest::newRow("epc, IBAN form") << "epc" << QStringList{"name=X", "iban=12345"}
                                        << "iban: \"12345\" is not an IBAN: two letters, two "
                                           "check digits and up to 30 letters and digits"
                                        << true;
        // The valid reference of the first EPC row with 18 changed to 19. With "RF18" moved to the
        // end and its letters turned into numbers (R 27, F 15), the remainder modulo 97 is 1 as
        // required; with "RF19" it is 2.
        QTest::newRow("epc, reference check digits")
            << "epc" << QStringList{"name=X", "iban=BE72000000001616", "reference=RF19539007547034"}
            << "reference: RF19539007547034 fails its check digits: a character is wrong" << true;
        // Five characters, neither 8 nor 11. The IBAN used here and in the rows below is valid, so
        // that the field under test is the one refused.
        QTest::newRow("epc, BIC form")
            << "epc" << QStringList{"name=X", "iban=BE72000000001616", "bic=BPOT1"}
            << "bic: \"BPOT1\" is not a BIC: 8 or 11 letters and "
               "digits, the country's letters 5 and 6"
            << true;
        // "0.00" is well formed, so it is refused for its value; the next row, "1.234", is refused
        // for its form.
        QTest::newRow("epc, amount too small")
            << "epc" << QStringList{"name=X", "iban=BE72000000001616", "amount=0.00"}
            << "amount: 0.00 is below 0.01 euro" << true;
        QTest::newRow("epc, amount of three decimals")
            << "epc" << QStringList{"name=X", "iban=BE72000000001616", "amount=1.234"}
            << "amount: \"1.234\" is not an amount in euro such as 12.50" << true;
        // Nine digits before the point are the most. The payload ends right after the amount:
        // unused lines at the end are left off, unlike the empty ones in the middle.
        QTest::newRow("epc, the largest amount")
            << "epc" << QStringList{"name=X", "iban=BE72000000001616", "amount=999999999.99"}
            << "BCD\n002\n1\nSCT\n\nX\nBE72000000001616\nEUR999999999.99" << false;
        // One euro cent above the largest amount. The tenth digit makes it a matter of form, so
        // the message is the general one and names no maximum.
        QTest::newRow("epc, amount of ten digits")
            << "epc" << QStringList{"name=X", "iban=BE72000000001616", "amount=1000000000"}
            << "amount: \"1000000000\" is not an amount in euro such as 12.50" << true;
        QTest::newRow("epc, name of 71")
            << "epc" << QStringList{"name=" + QString(71, u'n'), "iban=BE72000000001616"}
            << "name: 71 characters; at most 70" << true;
        // Both values are valid by themselves; the refusal is for giving the two together and is
        // filed under the text.
        QTest::newRow("epc, both reference and text")
            << "epc"
            << QStringList{"name=X", "iban=BE72000000001616", "reference=RF18539007547034",
                           "text=also"}
            << "text: give a reference or a text, not both" << true;
        QTest::newRow("epc, text of 141")
            << "epc" << QStringList{"name=X", "iban=BE72000000001616", "text=" + QString(141, u't')}
            << "text: 141 characters; at most 140" << true;
        // GS1 Digital Link
        QTest::newRow("gs1, GTIN-13 padded, lot escaped, expiry")
            << "gs1-digital-link"
            << QStringList{"gtin=4006381333931", "lot=AB/12&x", "serial=0042", "expiry=2027-02-28"}
            << "https://id.gs1.org/01/04006381333931/10/AB%2F12%26x/21/0042?17=270228" << false;
        // The scheme and the closing slash of the domain are accepted without being doubled in the
        // link. Day 00 is valid in a GS1 date, where it stands for no particular day, so 251200
        // must pass the calendar check that refuses 30 February below.
        QTest::newRow("gs1, own domain, day 00")
            << "gs1-digital-link"
            << QStringList{"domain=https://example.com/", "gtin=09506000134352", "expiry=251200"}
            << "https://example.com/01/09506000134352?17=251200" << false;
        // Eight digits are filled up with six zeros in front to the 14 the link holds; the 13
        // digits of the first GS1 row get one.
        QTest::newRow("gs1, GTIN-8") << "gs1-digital-link" << QStringList{"gtin=96385074"}
                                     << "https://id.gs1.org/01/00000096385074" << false;
        // Weighting the first twelve digits by 3 and 1 in turn from the right gives 89, and 1 more
        // makes a multiple of 10. The last digit must therefore be 1, not 2.
        QTest::newRow("gs1, check digit")
            << "gs1-digital-link" << QStringList{"gtin=4006381333932"}
            << "gtin: 4006381333932 fails its check digit: the last digit would be 1" << true;
        QTest::newRow("gs1, GTIN of 11")
            << "gs1-digital-link" << QStringList{"gtin=40063813339"}
            << "gtin: \"40063813339\" is not a GTIN: 8, 12, 13 or 14 digits" << true;
        // One character over the limit of 20; the letters themselves are allowed.
        QTest::newRow("gs1, lot of 21")
            << "gs1-digital-link" << QStringList{"gtin=96385074", "lot=" + QString(21, u'L')}
            << "lot: 21 characters; at most 20" << true;
        // Being allowed and being escaped are separate matters: "/" and "&" are in the set and get
        // percent-encoded, as the first lot shows, while "º" is refused outright.
        QTest::newRow("gs1, serial outside the character set")
            << "gs1-digital-link" << QStringList{"gtin=96385074", "serial=Nº5"}
            << "serial: \"Nº5\" holds a character GS1 does not allow (letters, digits and "
               "!\"%&'()*+,-./:;<=>?_ only)"
            << true;
        // The six digits read as year, month and day, and February 2026 has no day 30. A check of
        // the day against 31 alone would let this pass.
        QTest::newRow("gs1, 30 February")
            << "gs1-digital-link" << QStringList{"gtin=96385074", "expiry=260230"}
            << "expiry: \"260230\" is no day of the calendar" << true;
        QTest::newRow("gs1, domain with a space")
            << "gs1-digital-link" << QStringList{"domain=my shop.com", "gtin=96385074"}
            << "domain: \"my shop.com\" is not a host name such as id.gs1.org" << true;
    }
    void builds()
    {
        // QFETCH finds a column by the variable's name, and its type must be the one given to
        // addColumn().
        QFETCH(QString, kind);
        QFETCH(QStringList, fields);
        QFETCH(QString, expected);
        QFETCH(bool, refused);
        const compose::ContentKind* k = compose::findContentKind(kind);
        // Must come before k is dereferenced: on a null pointer QVERIFY fails the row and returns
        // from the slot.
        QVERIFY(k);
        const compose::Built built = k->build(valuesOf(*k, fields));
        if (refused) {
            // Should a bad row be taken, the failure shows the payload that was made from it.
            QVERIFY2(!built.ok(), qPrintable(built.text));
            // Joined the same way as in the table, so one comparison covers both the field and the
            // wording.
            QCOMPARE(built.field + QStringLiteral(": ") + built.reason, expected);
        } else {
            // Prints the refusal of a row that should have built; without it only the failed
            // condition would be seen.
            QVERIFY2(built.ok(), qPrintable(built.field + u':' + built.reason));
            QCOMPARE(built.text, expected);
        }
    }

    // The field names --help and the dialog list, at least those every user
    // of the kind needs.
    void kindsNameTheirFields()
    {
        // Compared as whole lists, so the order counts as well: adding, renaming or moving a field
        // of these kinds means changing this table too.
        const QList<QPair<QString, QStringList>> required = {
            {"wifi", {"type", "ssid", "password", "hidden"}},
            {"epc", {"name", "iban", "bic", "amount", "purpose", "reference", "text"}},
            {"gs1-digital-link", {"domain", "gtin", "lot", "serial", "expiry"}},
        };
        for (const auto& [word, fields] : required) {
            const compose::ContentKind* kind = compose::findContentKind(word);
            QVERIFY(kind);
            QCOMPARE(kind->fieldNames(), fields);
        }
        // Goes over all the kinds there are, so a newly added one is held to the rule without a
        // change here: names of lower-case letters a to z, with no digits, hyphens or blanks. That
        // also keeps "=" out of them, which valuesOf() relies on.
        for (const compose::ContentKind& kind : compose::contentKinds())
            for (const QString& name : kind.fieldNames()) {
                // Static, so that the pattern is compiled once and not for each name.
                static const QRegularExpression word(QStringLiteral("^[a-z]+$"));
                QVERIFY2(word.match(name).hasMatch(), qPrintable(name));
            }
    }

    // EPC codes need level M or higher; the composer says so before any row.
    void epcNeedsLevelM()
    {
        compose::ComposeChoice choice;
        choice.text = compose::ComposeChoice::Text::Content;
        choice.kind = QStringLiteral("epc");
        // No column names and no fields are needed: the answer depends on the kind and the level
        // alone.
        const compose::Composer composer(choice, {});
        QCOMPARE(composer.levelProblem(encoder::Level::L),
                 QStringLiteral("epc codes need error correction level M or higher; the level "
                                "is L"));
        // M is the lowest level allowed. An empty string means there is no problem.
        QCOMPARE(composer.levelProblem(encoder::Level::M), QString());
        QCOMPARE(composer.levelProblem(encoder::Level::H), QString());
    }

    void composerRefusesUnknownFields()
    {
        compose::ComposeChoice choice;
        choice.text = compose::ComposeChoice::Text::Content;
        choice.kind = QStringLiteral("wifi");
        // The value "{1}" is a template of the ordinary form, so it is the name "pass", close to
        // "password", that has to cause the refusal.
        choice.fields = {{QStringLiteral("pass"), QStringLiteral("{1}")}};
        // The constructor itself must throw, before a row is composed. If it returns, QFAIL
        // reports the choice as taken.
        try {
            compose::Composer composer(choice, {});
            QFAIL("taken");
        } catch (const table::TableError& error) {
            QCOMPARE(error.message(), QStringLiteral("wifi has no field \"pass\"; its fields are "
                                                     "type, ssid, password, hidden"));
        }
    }
};

// Supplies main(). The .moc file has to be included below because a class with Q_OBJECT is defined
// in this .cpp file and not in a header.
QTEST_MAIN(TestContent)
#include "test_content.moc"
