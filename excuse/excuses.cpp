/*
 * Builds the excuses as a Qt list; sizeExcuses comes first, since fillExcuses assigns to existing
 * slots and leaves slot 0 empty.
 */
#include "excuses.h"

namespace fib {

void sizeExcuses(QStringList &excuses)
{
    excuses.clear();
    excuses.resize(kExcuseUpperBound + 1);
}

void fillExcuses(QStringList &excuses)
{
    for (int i = 1; i <= kExcuseUpperBound; ++i) {
        const std::string_view t = excuseText(i);
        excuses[i] = QString::fromLatin1(t.data(), qsizetype(t.size()));
    }
}

} // namespace fib
