/*
 * Builds test-table strings from brace lists of string views: lines joins the parts with a
 * separator (a newline unless one is given), and list copies each part into a QStringList.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

// Short spellings for test tables, which are mostly Chinese text.
inline QString lines(std::initializer_list<QStringView> parts, QStringView separator = u"\n")
{
    QString out;
    bool first = true;
    for (QStringView p : parts) {
        if (!first)
            out += separator;
        out += p;
        first = false;
    }
    return out;
}

inline QStringList list(std::initializer_list<QStringView> parts)
{
    QStringList out;
    for (QStringView p : parts)
        out.append(p.toString());
    return out;
}
