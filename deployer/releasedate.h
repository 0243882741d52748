#ifndef RELEASEDATE_H
#define RELEASEDATE_H

#include <QString>

// The compiler's build date ("May 15 2021", or "May  5 2021" for days 1 to 9) as eight digits
// ("20210515"); empty when the text is no such date.
QString releaseDateDigits(const QString& compilerDate);

#endif  // RELEASEDATE_H
