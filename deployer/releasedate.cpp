#include "releasedate.h"

#include <QDate>
#include <QLocale>

QString releaseDateDigits(const QString& compilerDate) {
    // The month names of the date macro are English whatever the user's locale.
    const QLocale english(QLocale::English);
    const QString digits = english.toDate(compilerDate, QStringLiteral("MMM dd yyyy"))
                               .toString(QStringLiteral("yyyyMMdd"));
    if (!digits.isEmpty()) return digits;
    // Days 1 to 9 are padded with a space, not a zero.
    return english.toDate(compilerDate, QStringLiteral("MMM  d yyyy"))
        .toString(QStringLiteral("yyyyMMdd"));
}
