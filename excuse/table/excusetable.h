/*
 * Holds the excuses as compile-time constants and declares how one is picked. A pick reseeds the
 * generator, draws once and maps the draw to an index, which excuseText turns into a view of the
 * text, valid for the whole run and made without a copy. Indexes count from 1 while the array
 * counts from 0, so index 84 reads element 83. excuseText does not check its index: 0 or 101 would
 * reach outside the array. The order of the texts matters to users, since --number and --seed both
 * lead to a position in it.
 */
#pragma once
#include <array>
#include <string_view>

namespace fib {

// The program's whole stock of excuses, by index 1 to 100.
inline constexpr std::array<std::string_view, 100> kExcuseTexts{{
    "As there must of been some misunderstanding!", // 1
    "Ummm, people do get embarassing rashes you know.", // 2
    "Since you didn't tell anybody when it was.", // 3
    "As people do get sick. Any questions!?", // 4
    "As no one has felt well lately.", // 5
    "If you have any questions, try calling me.", // 6
    "Since dogs do get sick ya know!", // 7
    "Because hemorroids do act up now and then ya know!", // 8
    "As toenails take awhile to cut through!", // 9
    "Since no one knew you wanted it done like that!", // 10
    "As how was any one suppose to know!?", // 11
    "And please call me when you find the time.", // 12
    "As we thought that it was already covered!", // 13
    "As my doghouse did catch on fire!", // 14
    "Since no one knew (or cared)!", // 15
    "And then speak up when you want it right away!", // 16
    "As you NEVER told any one! Or did ya?", // 17
    "As, Uh...........Ooops!", // 18
    "Since someone else really did it!", // 19
    "I mean what can one say? You know-it-all!", // 20
    "You got a problem with this excuse!?", // 21
    "Look, if ya don't believe me then ask my mamma!", // 22
    "As someone had to save that cat up the tree.", // 23
    "As 3 women needed help across this wide street!", // 24
    "As 5 dogs were pulled out of this fire!", // 25
    "What can we say? Traffic jams ya know!", // 26
    "And don't ask any questions!", // 27
    "And if ya have questions, too bad!", // 28
    "As the President called and needed some help!", // 29
    "Excuse? I'll show you an excuse!", // 30
    "Then you can take this excuse and put it....", // 31
    "And then do what ya want with this excuse!", // 32
    "For as long as it takes.", // 33
    "For the next week.", // 34
    "For the last few days.", // 35
    "Truthfully there were better things to do!", // 36
    "As there really are better things to do!", // 37
    "For sleeping. What can we say...you're boring!", // 38
    "Once upon a time. Exactly when I'm not sure. But....", // 39
    "For the next 2 weeks.", // 40
    "If you don't like our excuse, then don't ask for one!", // 41
    "As hands do become chapped, ya know!", // 42
    "And give the needed time off!", // 43
    "As you nevr made yourself clear enough!", // 44
    "As we would never insult you with an excuse!", // 45
    "Someone had to help deliver that herd of turkeys.", // 46
    "People do become allergic to in-laws ya know!", // 47
    "You asked WHAT?... When!?... Where!?", // 48
    "As first things first, and you're not first!", // 49
    "As no one wanted to come. Plain and simple!", // 50
    "Okay? Okay!", // 51
    "As no one knew you meant what you said!", // 52
    "Just as soon as there's time, someone may get to it!", // 53
    "As that can always be done at a later time.", // 54
    "As there needs to be a well drawn out plan first!", // 55
    "As we all need to think about this for awhile.", // 56
    "Since it can always be done later. Much later!", // 57
    "The shower broke...Couldn't get the shampoo rinsed out.", // 58
    "The airbag inflated into this doll ya see, And.........", // 59
    "If ya want it done right the 1st time why didn't ya say?", // 60
    "Because everyone thought you were joking!", // 61
    "As no one ever thought of doing it that way.", // 62
    "What version of the story? This is the truth!", // 63
    "A few things more important had to be done first!", // 64
    "What can be said when something like this happens?", // 65
    "As ignorance is bliss. Right?", // 66
    "Someone called and said that what you say isn't important!", // 67
    "Because always put off what you can do tomorrow.", // 68
    "Because toenails do get caught in bathtub drains!", // 69
    "And if you can't....do it anyway....or else!", // 70
    "If you can find it within your heart.", // 71
    "For not knowing what to do.", // 72
    "Or we'll find someone to make you eat this excuse!", // 73
    "And then you can excuse yourself!", // 74
    "For the lack of interest shown lately.", // 75
    "Then yourself, then whomever else you want!", // 76
    ".....I'm sorry....on second thought, don't!", // 77
    "If ya want. If not, then don't!", // 78
    "Then wipe the snot off this excuse.", // 79
    "Then take the boogie off this note (if ya want to).", // 80
    "Since no one else will!", // 81
    "Or someone may have to pay you a visit!", // 82
    ".....Do it or else!", // 83
    "As the bearer of this note is entitled to be excused!", // 84
    "Or someone else will!", // 85
    "But not the ugly face!", // 86
    "And then use this paper to wipe with if ya want.", // 87
    "And then make a paper airplane from this note.", // 88
    "And then you can blow your nose on this paper.", // 89
    "And then fully shred and destroy this note!", // 90
    "And no one will follow you home tonight!", // 91
    "Or else what you ask? You don't want to find out!", // 92
    "And no one will be hurt!", // 93
    "As it's the only true thing to do at this time.", // 94
    "Then wash your hands after touching this note!", // 95
    "Or be watching over your shoulder!", // 96
    "And then we'll excuse you.", // 97
    "As the underware is fitting a little too tight!", // 98
    "As looks aren't suppose to be everything ya know!", // 99
    "For as long as it is necessary.", // 100
}};

// Taken from the array, so the check of --number, the scaling in pickIndex, the Qt list and --list
// follow its size. The size in the array's type changes together with the rows: too many rows do
// not compile, and too few leave empty texts at the end. The help and the error for --number spell
// out 100 themselves. Another size also changes what a seed gives: a draw of 0.5 is index 51 of
// 100 but 61 of 120. New texts should stay ASCII, as the balloon reads them as Latin-1 and the
// voice as UTF-8.
inline constexpr int kExcuseUpperBound = int(kExcuseTexts.size());

// Maps a draw r in [0, 1) to an index 1 to 100, in single precision: Int(r * 100) + 1.
int pickIndex(float r);
// Reseeds the program's generator from the clock and picks an index.
int pickExcuseIndex();
// Reseeds it with `seed` instead: the same seed gives the same index on every machine.
int pickExcuseIndexWith(unsigned long long seed);
// The text of excuse `index` (1 to 100).
constexpr std::string_view excuseText(int index) { return kExcuseTexts[static_cast<size_t>(index - 1)]; }

} // namespace fib
