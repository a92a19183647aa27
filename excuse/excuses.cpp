/*
 * Builds the excuse table and draws the index of the excuse to show. A request sizes the table
 * first, draws an index, then fills the table and reads the slot at that index.
 */
#include "excuses.h"

#include "platform/core/rnd.h"

#include <cmath>

namespace fib {

void sizeExcuses(QStringList &excuses)
{
    excuses.clear();
    // One slot more than there are texts, 101 for 100, because slot 0 exists but is never given a
    // text. Without the extra slot, index 100 would fall outside the table.
    excuses.resize(kExcuseUpperBound + 1);
}

void fillExcuses(QStringList &excuses)
{
    // The slots are assigned in place and not appended, so sizeExcuses must have run on this table
    // before.
    for (int i = 1; i <= kExcuseUpperBound; ++i) {
        // Slots count from 1 and the array from 0: slot 1 takes kExcuseTexts[0], slot 100 takes
        // kExcuseTexts[99].
        const std::string_view t = kExcuseTexts[size_t(i - 1)];
        excuses[i] = QString::fromLatin1(t.data(), qsizetype(t.size()));
    }
}

int pickIndex(float r)
{
    const float product = r * float(kExcuseUpperBound);
    // The floor gives 0 to 99 and the added one moves it to 1 to 100. A draw of 0 gives 1, and
    // 0.999 gives 99.9, then 99, then 100. A draw of exactly 1 would give 101, past the last slot,
    // so r must stay below 1.
    const float whole = std::floor(product) + 1.0f;
    return int(whole);
}

int pickExcuseIndex()
{
    // Reseeding comes before the draw, so that the draw below already uses the new seed.
    platform::randomize();
    return pickIndex(platform::rnd());
}

} // namespace fib
