/*
 * Talks to the X server through xcb to learn what frame a window gets, before and after it is
 * mapped. Beforehand, ask chains sendRequest, which clears the window's extents property and
 * messages the root window, with answer, which polls that property until a deadline. Afterwards,
 * look turns map and property events into a FrameLook, read from the property or, where the window
 * manager does not list it, measured from the outermost ancestor. The constructor fills in the
 * connection, root and atoms that the other methods only read; without a connection the public
 * queries return false or nothing.
 */
#include "frameextents.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <xcb/xcb.h>

namespace platform {
namespace {

std::optional<QMargins> readExtents(xcb_connection_t *c, xcb_window_t w, xcb_atom_t extents)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> m;
    // Four 32-bit values make 16 bytes; a missing or shorter property yields nothing instead of a
    // read past its end. Values 1, 1, 24, 1 become left 1, top 24, right 1, bottom 1.
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
        m = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
    }
    free(r);
    return m;
}

// The margins between w and the outermost window above it short of the root (w itself when
// nothing framed it), that window's border included.
std::optional<QMargins> frameWindowMargins(xcb_connection_t *c, xcb_window_t root, xcb_window_t w)
{
    xcb_window_t top = w;
    // A window manager may nest the client several windows deep, so this climbs until the parent
    // is the root. An unframed window stops at once with top still equal to w.
    for (;;) {
        xcb_query_tree_reply_t *t = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (!t)
            return std::nullopt;
        const xcb_window_t parent = t->parent;
        free(t);
        if (parent == root || parent == XCB_WINDOW_NONE)
            break;
        top = parent;
    }
    xcb_get_geometry_reply_t *inner = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    xcb_get_geometry_reply_t *outer = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
    // The client's own geometry is relative to its parent, so its origin is translated to root
    // coordinates to be comparable with the outer window's.
    xcb_translate_coordinates_reply_t *at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    std::optional<QMargins> m;
    if (inner && outer && at) {
        // A window's x and y are those of the outer corner of its border.
        const QRect frame(outer->x, outer->y, outer->width + 2 * outer->border_width,
                          outer->height + 2 * outer->border_width);
        const QRect client(at->dst_x, at->dst_y, inner->width, inner->height);
        // A 402x325 frame at (100, 50) around a 400x300 client at (101, 74) gives left 1, top 24,
        // right 501 - 500 = 1 and bottom 374 - 373 = 1.
        m = QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                     frame.bottom() - client.bottom());
    }
    free(inner);
    free(outer);
    free(at);
    return m;
}

} // namespace

X11Frames::X11Frames()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // c_ stays null here, and the public methods test for that before they touch the server.
    if (!x11 || !x11->connection())
        return;
    c_ = x11->connection();
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const char *const names[] = {"_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS"};
    std::uint32_t *const atoms[] = {&supported_, &request_, &extents_};
    xcb_intern_atom_cookie_t cookies[3];
    // All three requests go out before the first reply is awaited, which costs one round trip
    // instead of three.
    for (int i = 0; i < 3; ++i)
        cookies[i] = xcb_intern_atom(c_, 0, uint16_t(std::strlen(names[i])), names[i]);
    for (int i = 0; i < 3; ++i) {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c_, cookies[i], nullptr);
        *atoms[i] = r ? r->atom : std::uint32_t(XCB_ATOM_NONE);
        free(r);
    }
}

// Whether the running window manager lists `wanted` in _NET_SUPPORTED.
bool X11Frames::managerSupports(std::uint32_t wanted) const
{
    // The length counts 32-bit units, so up to 4096 atoms are read. An unset property has length
    // zero and finds nothing.
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, supported_, XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (r) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(r));
        const int n = xcb_get_property_value_length(r) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < n && !found; ++i)
            found = atoms[i] == wanted;
        free(r);
    }
    return found;
}

bool X11Frames::sendRequest(QWidget *window) const
{
    if (!c_ || !managerSupports(request_))
        return false;
    const auto w = xcb_window_t(window->winId());
    // A window the window manager has withdrawn keeps the figures it left there (openbox leaves
    // zeros); cleared first, only the answer counts.
    xcb_delete_property(c_, w, extents_);
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = request_;
    // The window manager selects these substructure events on the root, so the message goes there,
    // while ev.window names the window it is about.
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    // xcb buffers its output; without the flush the request could stay unsent while the caller
    // does other work before calling answer.
    xcb_flush(c_);
    return true;
}

std::optional<QMargins> X11Frames::answer(QWidget *window, std::chrono::steady_clock::time_point deadline) const
{
    if (!c_)
        return std::nullopt;
    const auto w = xcb_window_t(window->winId());
    // The answer is a property on our own window; read it back with round trips rather than
    // through Qt's event queue, which must not run here.
    do {
        // Read before the clock is checked, so an answer already there is found even when the
        // deadline has passed.
        if (auto m = readExtents(c_, w, extents_))
            return m;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

std::optional<QMargins> X11Frames::ask(QWidget *window) const
{
    if (!sendRequest(window))
        return std::nullopt;
    return answer(window, std::chrono::steady_clock::now() + kAnswerWait);
}

FrameLook X11Frames::lookNow(std::uint32_t w) const
{
    // Needs a connection, which look has checked. The extents may still be unset at this point; a
    // later property event then brings them.
    if (managerSupports(extents_))
        return FrameLook{true, readExtents(c_, w, extents_), std::nullopt};
    return FrameLook{false, std::nullopt, frameWindowMargins(c_, root_, w)};
}

bool X11Frames::isMapping(QWidget *window, const QByteArray &eventType, void *message) const
{
    if (!c_ || eventType != "xcb_generic_event_t")
        return false;
    const auto *ev = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event sent by another client through SendEvent; it is masked off to
    // leave the event type.
    return (ev->response_type & ~0x80) == XCB_MAP_NOTIFY &&
           reinterpret_cast<const xcb_map_notify_event_t *>(ev)->window == xcb_window_t(window->winId());
}

std::optional<QPoint> X11Frames::corner(QWidget *window) const
{
    if (!c_)
        return std::nullopt;
    xcb_translate_coordinates_reply_t *at = xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, xcb_window_t(window->winId()), root_, 0, 0), nullptr);
    std::optional<QPoint> p;
    if (at)
        p = QPoint(at->dst_x, at->dst_y);
    free(at);
    return p;
}

std::optional<FrameLook> X11Frames::look(QWidget *window, const QByteArray &eventType, void *message) const
{
    if (!c_ || eventType != "xcb_generic_event_t")
        return std::nullopt;
    const auto *ev = static_cast<const xcb_generic_event_t *>(message);
    const auto w = xcb_window_t(window->winId());
    switch (ev->response_type & ~0x80) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(ev);
        // Deletions are skipped, among them the one sendRequest makes itself, since they carry no
        // frame.
        if (p->window != w || p->atom != extents_ || p->state != XCB_PROPERTY_NEW_VALUE)
            return std::nullopt;
        return FrameLook{true, readExtents(c_, w, extents_), std::nullopt};
    }
    case XCB_MAP_NOTIFY: {
        if (reinterpret_cast<const xcb_map_notify_event_t *>(ev)->window != w)
            return std::nullopt;
        // Looks at once, because a window manager that sets no extents causes no property event
        // later.
        return lookNow(w);
    }
    default:
        return std::nullopt;
    }
}

} // namespace platform
