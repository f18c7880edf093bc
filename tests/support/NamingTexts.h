// Item texts that put a run's naming to the test, shared by the tests that
// hold two runs' folders against each other: names that collide, a name of
// removed characters only (twice), an item too long for any symbol between
// two that share a name, and texts the window escapes.
#pragma once

#include <QStringList>

inline QStringList namingTexts()
{
    return {QStringLiteral("a=b"),
            QStringLiteral("ab"),
            QStringLiteral("a#b"),
            QStringLiteral("ab"),
            QStringLiteral("///"),
            QString(3000, u'=') + QStringLiteral("ab"),
            QStringLiteral("a'b"),
            QStringLiteral("///"),
            QStringLiteral("Grüße, 日本 🙂"),
            QStringLiteral("x%3D1"),
            QStringLiteral("say \"hi\" C:\\dir\\"),
            QStringLiteral("tab\there")};
}
