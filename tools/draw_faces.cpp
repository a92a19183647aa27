// The talking head: a bald, heavy-browed fellow in three-quarter view, facing right, drawn in
// the lower left of a 250 x 300 picture. The balloon frame adds the speech balloon whose tail
// ends beside his mouth; the two talking frames differ only inside the mouth, so flipping
// between them moves nothing else.
#include "pic.h"
#include "pictures.h"

#include <QPainterPath>
#include <cmath>
#include <vector>

namespace {
using namespace pic;

constexpr int W = 250, H = 300;

// A closed (or open) Catmull-Rom curve through the points, as cubic Beziers.
QPainterPath smooth(const std::vector<QPointF> &p, bool closed)
{
    QPainterPath path;
    const int n = int(p.size());
    auto at = [&](int i) {
        if (closed)
            return p[size_t((i % n + n) % n)];
        return p[size_t(std::clamp(i, 0, n - 1))];
    };
    path.moveTo(p[0]);
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

// ---- the head -------------------------------------------------------------------------------

// Outline of head and neck, clockwise from below the left edge; the back of the skull and the
// nape run off the left edge and the neck off the bottom.
QPainterPath silhouette()
{
    return smooth({{-30, 330}, {-26, 190}, {-8, 146},  {14, 126},    {42, 113},    {76, 108.6},
                   {108, 113}, {131, 126}, {145, 144}, {150, 158},   {152.5, 167}, {149, 175},
                   {145, 181}, {147, 190}, {152, 199}, {156.4, 207}, {154, 213},   {146, 215.5},
                   {143, 219}, {145, 225}, {142, 232}, {144.5, 239}, {140, 246},   {143, 255},
                   {140, 264}, {130, 270}, {120, 275}, {115, 288},   {113, 300},   {112, 330}},
                  true);
}

// Line of the jaw, from the chin back to below the ear; below it the neck lies in shadow.
std::vector<QPointF> jawPoints() { return {{130, 270}, {106, 268}, {84, 258}, {68, 243}, {60, 230}}; }

QPainterPath neckShadow()
{
    QPainterPath p = smooth(jawPoints(), false);
    p.lineTo(44, 250);
    p.lineTo(36, 330);
    p.lineTo(140, 330);
    p.closeSubpath();
    return p;
}

QPainterPath earShape()
{
    return smooth(
        {{44, 184}, {55, 181}, {62, 190}, {61, 203}, {58, 214}, {54, 225}, {46, 231}, {38, 228}, {35, 216}, {36, 198}},
        true);
}

struct Bump {
    double x, y, sx, sy, height;
};

// Brow ridge, nose, cheek, chin and the other forms that give the face its relief.
const Bump kBumps[] = {
    {70, 150, 60, 45, 10},  // dome of the skull
    {128, 148, 16, 10, 6},  // frontal bone
    {76, 172, 14, 18, -10}, // temple
    {108, 167, 24, 6, 22},  // near brow ridge
    {143, 167, 9, 5, 14},   // far brow ridge
    {108, 185, 13, 7, -14}, // near eye socket
    {143, 203, 8, 11, 28},  // nose
    {133, 209, 5, 5, 8},    // wing of the nose
    {102, 198, 18, 7, 3},   // cheekbone
    {104, 212, 26, 20, 5},  // cheek
    {128, 234, 16, 10, 8},  // mouth barrel
    {128, 257, 13, 8, 14},  // chin
    {120, 246, 16, 3, -5},  // crease under the lower lip
};

// Light comes from the upper right, in front of the face, so the face is orange and the back
// of the head turns brown.
struct Shade {
    std::vector<float> light; // per pixel of the picture, 0 (dark) .. 1 (bright); -1 outside
};

Shade shadeHead()
{
    constexpr int M = 60; // margin left of and below the picture, so its edges do not shade
    const int gw = W + M, gh = H + M;
    QImage mask(gw, gh, QImage::Format_ARGB32);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.translate(M, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(silhouette());
    }
    auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < gw && y < gh && qAlpha(mask.pixel(x, y)) > 0; };
    // Height: the outline inflated like a balloon (a membrane under even pressure, whose
    // square root is a sphere for a round outline), plus the bumps.
    std::vector<double> u(size_t(gw * gh), 0.0);
    std::vector<char> in(size_t(gw * gh), 0);
    for (int y = 1; y < gh - 1; ++y)
        for (int x = 1; x < gw - 1; ++x)
            in[size_t(y * gw + x)] = inside(x, y);
    for (int it = 0; it < 1500; ++it)
        for (int y = 1; y < gh - 1; ++y)
            for (int x = 1; x < gw - 1; ++x) {
                const size_t i = size_t(y * gw + x);
                if (!in[i])
                    continue;
                const double g = (u[i - 1] + u[i + 1] + u[i - size_t(gw)] + u[i + size_t(gw)] + 1.0) / 4.0;
                u[i] += 1.9 * (g - u[i]);
            }
    std::vector<float> h(size_t(gw * gh), -1.f);
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            const size_t i = size_t(y * gw + x);
            if (!in[i])
                continue;
            double z = 2.0 * std::sqrt(std::max(0.0, u[i]));
            const double px = x - M + 0.5, py = y + 0.5;
            for (const Bump &b : kBumps)
                z += b.height *
                     std::exp(-((px - b.x) * (px - b.x) / (b.sx * b.sx) + (py - b.y) * (py - b.y) / (b.sy * b.sy)));
            h[i] = float(z);
        }

    const double lx = 0.72, ly = -0.45, lz = 0.53;
    Shade s;
    s.light.assign(size_t(W * H), -1.f);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int gx = x + M;
            const float c = h[size_t(y * gw + gx)];
            if (c < 0)
                continue;
            auto hh = [&](int xx, int yy) {
                const float v = h[size_t(std::clamp(yy, 0, gh - 1) * gw + std::clamp(xx, 0, gw - 1))];
                return v < 0 ? 0.f : v;
            };
            const double dx = (hh(gx + 1, y) - hh(gx - 1, y)) / 2.0;
            const double dy = (hh(gx, y + 1) - hh(gx, y - 1)) / 2.0;
            const double len = std::sqrt(dx * dx + dy * dy + 1);
            const double nx = -dx / len, ny = -dy / len, nz = 1 / len;
            const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
            s.light[size_t(y * W + x)] = float(0.14 + 0.86 * std::pow(diffuse, 1.5));
        }
    // Soften the light a little so the tone bands do not break up into specks.
    std::vector<float> soft = s.light;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (s.light[size_t(y * W + x)] < 0)
                continue;
            float sum = 0;
            int n = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= W || yy >= H || s.light[size_t(yy * W + xx)] < 0)
                        continue;
                    sum += s.light[size_t(yy * W + xx)];
                    ++n;
                }
            soft[size_t(y * W + x)] = sum / float(n);
        }
    s.light = soft;
    return s;
}

// Bands of skin tone, darkest first: brown (dark red dithered with dark yellow) in shadow,
// orange (red dithered with yellow) in the light.
struct Tone {
    Colour a, b;
    int level;
};
constexpr Tone kSkin[] = {
    {DarkRed, DarkRed, 0}, {DarkRed, DarkYellow, 8}, {Red, DarkRed, 8},
    {Red, Yellow, 5},      {Red, Yellow, 8},         {Red, Yellow, 11},
};
constexpr int kBands = int(sizeof kSkin / sizeof kSkin[0]);

Colour toneColour(const Tone &t, int x, int y) { return pick(x, y, t.a, t.b, t.level); }

void paintSkin(QImage &img, const Shade &s, const QPainterPath &darker, const QPainterPath &only)
{
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float v = s.light[size_t(y * W + x)];
            if (v < 0)
                continue;
            const QPointF c(x + 0.5, y + 0.5);
            if (!only.isEmpty() && !only.contains(c))
                continue;
            if (darker.contains(c))
                v *= 0.45f;
            const int band = std::clamp(int(v * kBands), 0, kBands - 1);
            img.setPixel(x, y, rgb(toneColour(kSkin[band], x, y)));
        }
}

void drawEar(QImage &img)
{
    const QPainterPath ear = earShape();
    // Shaded as a small dish facing the viewer: lit rim, dark hollow.
    const QRect box = ear.boundingRect().toAlignedRect();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QPointF c(x + 0.5, y + 0.5);
            if (!ear.contains(c))
                continue;
            const double u = (c.x() - 49) / 13.0, w = (c.y() - 206) / 24.0;
            const double r = std::sqrt(u * u + w * w);
            int band = r > 0.78 ? (u > -0.2 && w < 0.2 ? 5 : 3) : (r > 0.45 ? 1 : 2);
            if (u < -0.6)
                band = std::min(band, 2);
            img.setPixel(x, y, rgb(toneColour(kSkin[band], x, y)));
        }
    Painter p(&img);
    p.pen(Black);
    p.noBrush();
    p.drawPath(ear);
    // rim and the hollow of the ear
    p.drawPath(smooth({{53, 188}, {57, 196}, {55, 210}, {50, 220}, {44, 223}}, false));
    p.drawPath(smooth({{46, 195}, {50, 202}, {48, 212}}, false));
    p.drawPath(smooth({{42, 212}, {46, 216}, {50, 214}}, false));
}

// The open mouth of the talking frames, upper and lower teeth showing; '.' keeps the skin.
const QPoint kMouthAt(100, 224);
// clang-format off
const QImage kOpenMouth = fromMap({
    "........................................",
    "...........1111111111111111111..........",
    "........11110000000000000000001111......",
    "......1100fffffff7ffff7fff7ff7f00011....",
    "....1100ffffffff7ffff7fff7ff7fff70001...",
    "...100fffffffff7ffff7fff7ff7fff7ff001...",
    "..100ff7ffffff7ffff7fff7ff7fff7ff7f001..",
    "..1007777777777777777777777777777777001.",
    ".10000000000000000000000000000000000001.",
    ".10000000000011111111111111000000000001.",
    "..100000777777777777777777777777700001..",
    "...1000ffff7ffff7ffff7fff7ff7ff7f0001...",
    "....1000fff7ffff7ffff7fff7ff7fff0001....",
    ".....110000000000000000000000000011.....",
    ".......11111111111111111111111111.......",
});
// clang-format on

// The second talking frame closes the mouth a little: the lower lip rises over the lower
// teeth. Only this box changes, so the frames flip without the face shifting.
const QRect kMouthBox(105, 232, 28, 6);
// clang-format off
const QImage kHalfOpenMouth = fromMap({
    "0000000000000000000000000000",
    "0000000011111111111111000000",
    "0000000000000000000000000000",
    "00199999b999999b9999999b9100",
    "0111999999999999999999991100",
    "1100000000000000000000000000",
});
// clang-format on

enum class Eyes { Open, Slits };
enum class Mouth { Frown, Open };

void drawHead(QImage &img, Eyes eyes, Mouth mouth)
{
    static const Shade shade = shadeHead();
    const QPainterPath outline = silhouette();
    paintSkin(img, shade, neckShadow(), {});
    drawEar(img);

    // The shine on the bald crown, and on the tip of the nose.
    auto sheen = [&](QPointF c, double rx, double ry, double angle, int level) {
        QPainterPath e;
        e.addEllipse(QPointF(0, 0), rx, ry);
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(angle);
        dither(img, t.map(e), Yellow, White, level);
    };
    sheen({113, 127}, 13, 5, 35, 0);
    sheen({114, 127}, 8, 3, 35, 6);
    sheen({151, 204}, 3, 2, 60, 0);

    Painter p(&img);
    p.noBrush();
    p.pen(Black);
    p.drawPath(smooth(jawPoints(), false));

    // Wrinkles of the scowl across the forehead and between the brows.
    p.pen(DarkRed);
    p.drawPath(smooth({{96, 140}, {112, 137}, {130, 141}}, false));
    p.drawPath(smooth({{100, 149}, {116, 146}, {134, 151}}, false));
    p.pen(Black);
    p.drawLine(QPointF(124, 158), QPointF(126, 170));
    p.drawLine(QPointF(129, 159), QPointF(130, 169));

    // Heavy brows, low at the nose: he is cross.
    p.pen(Black);
    p.brush(Black);
    QPainterPath nearBrow =
        smooth({{82, 165}, {96, 160}, {112, 164}, {126, 173}, {121, 177}, {106, 172}, {92, 170}, {82, 170}}, true);
    QPainterPath farBrow = smooth({{133, 174}, {140, 167}, {150, 163}, {151, 168}, {143, 173}, {136, 178}}, true);
    p.drawPath(nearBrow);
    p.drawPath(farBrow);

    // Eyes
    if (eyes == Eyes::Open) {
        const QPainterPath nearEye =
            smooth({{97, 183}, {106, 178}, {117, 180}, {121, 184}, {112, 189}, {102, 188}}, true);
        const QPainterPath farEye = smooth({{134, 184}, {139, 180}, {145, 181}, {143, 187}, {137, 188}}, true);
        p.pen(Black);
        p.brush(White);
        p.drawPath(nearEye);
        p.drawPath(farEye);
        // the brow shades the top of the eyeball
        p.noPen();
        p.brush(LightGrey);
        auto band = [](double x, double y, double w, double h) {
            QPainterPath r;
            r.addRect(x, y, w, h);
            return r;
        };
        p.drawPath(nearEye.intersected(band(96, 176, 30, 5)));
        p.drawPath(farEye.intersected(band(132, 176, 16, 5.5)));
        p.pen(Black);
        p.noBrush();
        p.drawPath(nearEye);
        p.drawPath(farEye);
        p.brush(Black);
        p.drawEllipse(QRectF(110, 180, 6, 7));
        p.drawEllipse(QRectF(140, 181, 3.5, 5));
    } else {
        p.pen(Black, 2);
        p.drawPath(smooth({{97, 184}, {108, 182}, {120, 184}}, false));
        p.drawPath(smooth({{134, 185}, {140, 183}, {145, 184}}, false));
    }

    // Nose: wing and nostril, with the fold running down past the mouth.
    p.noBrush();
    p.pen(Black);
    p.drawPath(smooth({{138, 190}, {136, 200}, {131, 207}, {133, 213}, {140, 214}}, false));
    p.drawPath(smooth({{140, 211}, {144, 213}, {147, 212}}, false));
    p.drawPath(smooth({{128, 210}, {114, 218}, {103, 227}, {98, 236}, {99, 245}}, false));

    if (mouth == Mouth::Frown) {
        // Shut tight, the corners pulled down.
        p.pen(Black, 2);
        p.drawPath(smooth({{102, 239}, {108, 234}, {118, 231}, {130, 231}, {137, 234}, {140, 238}}, false));
        p.pen(DarkRed, 2);
        p.drawPath(smooth({{108, 228}, {120, 227}, {132, 228}}, false));
        p.drawPath(smooth({{110, 241}, {122, 242}, {134, 241}}, false));
    } else {
        p.drawImage(kMouthAt, kOpenMouth);
    }

    p.noBrush();
    p.pen(Black, 2);
    p.drawPath(outline);
}

// ---- the balloon --------------------------------------------------------------------------

// The oval is a squarish ellipse so the text fits a wide rectangle; its tail runs down the
// right-hand side and hooks left to end beside the mouth.
QPainterPath balloonShape()
{
    QPainterPath oval;
    constexpr double cx = 123, cy = 73, a = 117.2, b = 25.2, n = 2.4;
    for (int i = 0; i < 720; ++i) {
        const double t = 2 * M_PI * i / 720;
        const double c = std::cos(t), s = std::sin(t);
        const QPointF q(cx + a * std::copysign(std::pow(std::abs(c), 2 / n), c),
                        cy + b * std::copysign(std::pow(std::abs(s), 2 / n), s));
        i ? oval.lineTo(q) : oval.moveTo(q);
    }
    oval.closeSubpath();
    QPainterPath tail = smooth({{170, 84},
                                {180, 98},
                                {188, 125},
                                {192, 160},
                                {186, 192},
                                {170, 209},
                                {150, 220},
                                {177, 218},
                                {204, 204},
                                {220, 176},
                                {223, 136},
                                {219, 104},
                                {214, 84}},
                               true);
    return oval.united(tail).simplified();
}

void drawBalloon(QImage &img)
{
    Painter p(&img);
    p.pen(Black, 2);
    p.brush(White);
    p.drawPath(balloonShape());
}

} // namespace

QImage pictures::balloon()
{
    QImage img = canvas(W, H, DarkGrey);
    drawHead(img, Eyes::Open, Mouth::Frown);
    drawBalloon(img);
    return img;
}

QImage pictures::talkA()
{
    QImage img = canvas(W, H, DarkGrey);
    drawHead(img, Eyes::Slits, Mouth::Open);
    return img;
}

QImage pictures::talkB()
{
    QImage img = talkA();
    Painter p(&img);
    p.drawImage(kMouthBox.topLeft(), kHalfOpenMouth);
    return img;
}

// The same cross face, front on, for the window and the About button: white lights on dark red.
QImage pictures::icon()
{
    // clang-format off
    return fromMap({
        "...........1111111111...........",
        "........1111111111111111........",
        "......1111111111111ffff111......",
        ".....1111111111111111ffff11.....",
        "....1111111111111111111fff11....",
        "...111111111111111111111fff11...",
        "...11111111111111111111111111...",
        "..11111111111ffffff11111111111..",
        "..1111111111111111111111111111..",
        "..11fff111111111111111111fff11..",
        "..1ffffff1111f1111f1111ffffff1..",
        "..1111ffffff11f11f11ffffff1111..",
        "..1111111ffff111111ffff1111111..",
        ".111111111111111f11111111111111.",
        "1f111fff11f11111f1111f11fff111f1",
        "1f11ffff11f11111f1111f11ffff11f1",
        "1f1111ffff111111f11111ffff1111f1",
        "1f111111111111111f111111111111f1",
        "1f11111111111f1111f11111111111f1",
        ".1f111111111f111111f111111111f1.",
        "..11111111111f1111f11111111111..",
        "..1111111111111111111111111111..",
        "...11111111111111111111111111...",
        "...1111111111ffffff1111111111...",
        "....11111111f111111f11111111....",
        "....1111111f11111111f1111111....",
        ".....111111f11111111f111111.....",
        "......11111111111111111111......",
        ".......111111111111111111.......",
        "........1111111111111111........",
        ".........11111111111111.........",
        "...........1111111111...........",
    });
    // clang-format on
}
