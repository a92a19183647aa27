#include "pic.h"
#include "pictures.h"

// The four button pictures of the main window, the two tiles of the Yes / No dialog and the
// warning of a message, each a pixel map with one hex digit a pixel: 0 black, 1 dark red, 2 dark green, 3 olive,
// 5 dark magenta, 7 light grey, 8 dark grey, 9 red, a green, b yellow, c blue, d magenta, e cyan,
// f white.
// The buttons are raised: two pixels of white at the top and left, two of dark grey at the
// bottom and right, meeting on the diagonal at the corners.

// Exit: a yellow door swung out of a dark doorway, daylight lying on the floor behind it.
QImage pictures::btnExit()
{
    // clang-format off
    return pic::fromMap({
        "ffffffffffffffffffffffffffffffff8",
        "fffffffffffffffffffffffffffffff88",
        "ff7770007777777777777777777777788",
        "ff77000b0000777777777777777777788",
        "ff70330bbbbb000000000000000077788",
        "ff70330bbbbbb08888888888888077788",
        "ff70330b3333b08888888888888077788",
        "ff70330b3bbbb08888888888888077788",
        "ff70330b3bbbb08888888888888077788",
        "ff70330b3bbbb08888888888888077788",
        "ff70330b3bbbb08888888888888077788",
        "ff70330b3bbbb08888888888888077788",
        "ff70330b3bbbb08888888888888077788",
        "ff70330b3bbbb08888888888888077788",
        "ff70330bbbbbb08888888888888077788",
        "ff70330bbbbbb08888888888888077788",
        "ff70330bb30bb08888888888888077788",
        "ff70330bb00bb08888888888888077788",
        "ff70330bbbbbb08888888888888077788",
        "ff70330b3333b08888888888888077788",
        "ff70330b3bbbb08888888888888077788",
        "ff70330b3bbbb0888888fffffff077788",
        "ff70330b3bbbb088888ffffffff077788",
        "ff70330b3bbbb08888fffffffff077788",
        "ff70330b3bbbb0888ffffffffff077788",
        "ff70330b3bbbb088fffffffffff077788",
        "ff70330b3bbbb08ffffffffffff077788",
        "ff70330b3bbbb0fffffffffffff077788",
        "ff70330bbbbb00fffffffffffff077788",
        "ff70330b0000777fffffffffffff77788",
        "ff70000077777777fffffffffffff7788",
        "f88888888888888888888888888888888",
        "888888888888888888888888888888888",
    });
    // clang-format on
}

// Make Excuses: a gloved hand holds up a ruled sheet by its lower edge.
QImage pictures::btnExcuse()
{
    // clang-format off
    return pic::fromMap({
        "fffffffffffffffffffffffffffffff8",
        "ffffffffffffffffffffffffffffff88",
        "ff777777777777777777777777777788",
        "ff777777777777777777770777777788",
        "ff777777777777777700000777777788",
        "ff7777777777770000ffff0777777788",
        "ff777777770000ffffffff0777777788",
        "ff77770000ffffffffffeef077777788",
        "ff77770fffffffffeeeefff077777788",
        "ff77770fffffeeeefffffff077777788",
        "ff77770feeeefffffffffef077777788",
        "ff777770fffffffffeeeefff07777788",
        "ff777770fffffeeeefffffff07777788",
        "ff777770feeeefffffffffef07777788",
        "ff777770ffffffffffeeeeff07777788",
        "ff7777770fffffeeeefffffff0777788",
        "ff7777770feeeefffffffffef0777788",
        "ff7777770ffff00f00feeeeff0777788",
        "ff7777770f000ff0ff000ffff0777788",
        "ff77777770ff0ff0ff0ff0fff0777788",
        "ff77777770f70f70f70f700000777788",
        "ff77777770f70f70f70f707777777788",
        "ff77777770f70f70f70f707777777788",
        "ff77777770ff7ff7ff7f707777777788",
        "ff77777770ffffffffff707777777788",
        "ff77777770fffffffff7707777777788",
        "ff777777770ffffffff7077777777788",
        "ff777777700000000000000777777788",
        "ff77777770dddddddddd550777777788",
        "ff77777770dddddddddd550777777788",
        "f8888888888888888888888888888888",
        "88888888888888888888888888888888",
    });
    // clang-format on
}

// Print Excuse: a pen that has just written a short blue stroke. It runs off the right edge,
// so that side has no dark bevel.
QImage pictures::btnPrint()
{
    // clang-format off
    return pic::fromMap({
        "ffffffffffffffffffffffffffffffff",
        "ffffffffffffffffffffffffffffffff",
        "ff777777777777777777777777777777",
        "ff777777777777777777777777777777",
        "ff777777777777777777777777777777",
        "ff777777777777777777777777777777",
        "ff777700007777777777777777777777",
        "ff777cc0880000077777777777777777",
        "ff7cccc07777fff00077777777777777",
        "ffccc77707777ffffe00777777777777",
        "ff7777777087777feeff077777777777",
        "ff77777770887777effef00777777777",
        "ff7777777708887eefeffef077777777",
        "ff777777777088eeffffeffe00777777",
        "ff777777777088ef8ffeffeffe077777",
        "ff77777777770ee8fffffeffeff00777",
        "ff77777777777008f8fffffeffeff077",
        "ff7777777777777088f8fffffeffef00",
        "ff77777777777777008ff8fffffeffef",
        "ff7777777777777777088ff8fffffeff",
        "ff777777777777777770088ff8ffeffe",
        "ff77777777777777777770888fffffef",
        "ff77777777777777777777008f8fffff",
        "ff7777777777777777777777088f8fff",
        "ff77777777777777777777777008ff8f",
        "ff7777777777777777777777777088ff",
        "ff777777777777777777777777770088",
        "ff777777777777777777777777777708",
        "ff777777777777777777777777777770",
        "ff777777777777777777777777777777",
        "f8888888888888888888888888888888",
        "88888888888888888888888888888888",
    });
    // clang-format on
}

// About Me: a green question mark, lit from the upper left.
QImage pictures::btnAbout()
{
    // clang-format off
    return pic::fromMap({
        "ffffffffffffffffffffffffffffffff8",
        "fffffffffffffffffffffffffffffff88",
        "ff7777777777777777777777777777788",
        "ff7777777770000000000077777777788",
        "ff777777700afffaaaaaa200777777788",
        "ff7777770affaaaaaaaaaaa2077777788",
        "ff777770afaaaa22222aaaaa207777788",
        "ff777770faaaa2000002aaaa207777788",
        "ff77770faaaa207777702aaaa20777788",
        "ff77770aaaa2077777770aaaa20777788",
        "ff77770aaaa2077777770aaaa20777788",
        "ff77770a2222077777770aaaa20777788",
        "ff777700000007777770aaaaa20777788",
        "ff77777777777777770aaaaa207777788",
        "ff7777777777777700aaaaa2077777788",
        "ff77777777777770aaaaaa20777777788",
        "ff7777777777770aaaaa2207777777788",
        "ff777777777770aaaaa20077777777788",
        "ff777777777770aaaa207777777777788",
        "ff777777777770aaaa207777777777788",
        "ff777777777770aaaa207777777777788",
        "ff7777777777702222207777777777788",
        "ff7777777777700000007777777777788",
        "ff7777777777777777777777777777788",
        "ff7777777777770000077777777777788",
        "ff777777777770aaaa207777777777788",
        "ff777777777770aaaa207777777777788",
        "ff777777777770aaaa207777777777788",
        "ff7777777777702222207777777777788",
        "ff7777777777770000077777777777788",
        "ff7777777777777777777777777777788",
        "f88888888888888888888888888888888",
        "888888888888888888888888888888888",
    });
    // clang-format on
}

// The dialog tiles are edged in black at the top and left, then white; dark grey on the right
// (one pixel) and along the bottom (two).
QImage pictures::tileYes()
{
    // clang-format off
    return pic::fromMap({
        "0000000000000000000000000000",
        "0ffffffffffffffffffffffffff8",
        "0ffffffffffffffffffffffffff8",
        "0ff7777777777777777777777778",
        "0ff7777777777777777777aa7778",
        "0ff777777777777777777aaaa778",
        "0ff77777777777777777aaaaa278",
        "0ff7777777777777777aaaaa2278",
        "0ff777777777777777aaaaa22778",
        "0ff777777777777777aaaa227778",
        "0ff77777777777777aaaa2277778",
        "0ff7777777777777aaaa22777778",
        "0af777777777777aaaa227777778",
        "0aa77777777777aaaa2277777778",
        "0aaa777777777aaaaa2777777778",
        "0aaaaa777777aaaaa27777777778",
        "02aaaaa77777aaaa227777777778",
        "0f2aaaaa777aaaa2277777777778",
        "0ff2aaaaa7aaaa22777777777778",
        "0ff72aaaaaaaa227777777777778",
        "0ff772aaaaaa2277777777777778",
        "0ff7772aaaa22777777777777778",
        "0ff77772aa227777777777777778",
        "0ff7777722277777777777777778",
        "0ff7777772777777777777777778",
        "0ff7777777777777777777777778",
        "0f88888888888888888888888888",
        "0888888888888888888888888888",
    });
    // clang-format on
}

QImage pictures::tileNo()
{
    // clang-format off
    return pic::fromMap({
        "0000000000000000000000000000",
        "0ffffffffffffffffffffffffff8",
        "0ffffffffffffffffffffffffff8",
        "0ff7779077777777777077777778",
        "0ff7791107777777779107777778",
        "0ff7911110777777791110777778",
        "0ff9111111077777911111077778",
        "0ff0111111107779111111107778",
        "0ff7011111110791111111088778",
        "0ff7701111111911111110888878",
        "0ff7770111111111111108888778",
        "0ff7777011111111111088887778",
        "0ff7777701111111110888877778",
        "0ff7777779111111108888777778",
        "0ff7777791111111110887777778",
        "0ff7777911111111111077777778",
        "0ff7779111111111111107777778",
        "0ff7791111111011111110777778",
        "0ff7911111110801111111077778",
        "0ff9111111108880111111107778",
        "0ff0111111088887011111088778",
        "0ff7011110888877701110888878",
        "0ff7701108888777770108888778",
        "0ff7770088887777777088887778",
        "0ff7777888877777777788877778",
        "0ff7777788777777777778777778",
        "0f88888888888888888888888888",
        "0888888888888888888888888888",
    });
    // clang-format on
}

// The warning of a message: a yellow triangle outlined in black with a black exclamation mark,
// its shadow falling right and down on the light grey of the message window.
QImage pictures::warning()
{
    // clang-format off
    return pic::fromMap({
        "77777777777777777777777777777777",
        "77777777777777777777777777777777",
        "77777777777777700877777777777777",
        "77777777777777700877777777777777",
        "777777777777770bb087777777777777",
        "777777777777770bb087777777777777",
        "77777777777770bbbb08777777777777",
        "77777777777770bbbb08777777777777",
        "7777777777770bbbbbb0877777777777",
        "7777777777770bbbbbb0877777777777",
        "777777777770bb0000bb087777777777",
        "777777777770bb0000bb087777777777",
        "77777777770bbb0000bbb08777777777",
        "77777777770bbb0000bbb08777777777",
        "7777777770bbbb0000bbbb0877777777",
        "777777770bbbbb0000bbbbb087777777",
        "777777770bbbbb0000bbbbb087777777",
        "77777770bbbbbbb00bbbbbbb08777777",
        "77777770bbbbbbb00bbbbbbb08777777",
        "7777770bbbbbbbb00bbbbbbbb0877777",
        "7777770bbbbbbbb00bbbbbbbb0877777",
        "777770bbbbbbbbbbbbbbbbbbbb087777",
        "777770bbbbbbbbbbbbbbbbbbbb087777",
        "77770bbbbbbbbbb00bbbbbbbbbb08777",
        "77770bbbbbbbbbb00bbbbbbbbbb08777",
        "7770bbbbbbbbbbb00bbbbbbbbbbb0877",
        "7770bbbbbbbbbbbbbbbbbbbbbbbb0877",
        "770bbbbbbbbbbbbbbbbbbbbbbbbbb087",
        "70000000000000000000000000000008",
        "78888888888888888888888888888888",
        "77777777777777777777777777777777",
        "77777777777777777777777777777777",
    });
    // clang-format on
}
