#pragma once
#include "excuse/table/excusetable.h"

#include <QString>
#include <QStringList>

namespace fib {

// Sizes the table with lower bound 0 and upper bound kExcuseUpperBound, every slot empty.
void sizeExcuses(QStringList &excuses);
// Stores the 100 texts into slots 1 to 100, slot 1 first.
void fillExcuses(QStringList &excuses);

} // namespace fib
