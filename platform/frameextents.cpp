#include "frameextents.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <thread>
#include <xcb/xcb.h>

namespace platform {
namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// Whether the running window manager lists `wanted` in _NET_SUPPORTED.
bool wmSupports(xcb_connection_t *c, xcb_window_t root, xcb_atom_t wanted)
{
    const xcb_atom_t supported = atom(c, "_NET_SUPPORTED");
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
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

std::optional<QMargins> readExtents(xcb_connection_t *c, xcb_window_t w, xcb_atom_t extents)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> m;
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
        m = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
    }
    free(r);
    return m;
}

xcb_connection_t *connection()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t *c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// The frame as the window manager's frame window shows it, for a window manager that says
// nothing of it: the outermost window above w short of the root (w itself when nothing framed
// it), its border included, around w's rectangle.
std::optional<QMargins> frameWindowMargins(xcb_connection_t *c, xcb_window_t w)
{
    const xcb_window_t root = rootOf(c);
    xcb_window_t top = w;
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
    xcb_translate_coordinates_reply_t *at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    std::optional<QMargins> m;
    if (inner && outer && at) {
        // A window's x and y are those of the outer corner of its border.
        const QRect frame(outer->x, outer->y, outer->width + 2 * outer->border_width,
                          outer->height + 2 * outer->border_width);
        const QRect client(at->dst_x, at->dst_y, inner->width, inner->height);
        m = QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                     frame.bottom() - client.bottom());
    }
    free(inner);
    free(outer);
    free(at);
    return m;
}

} // namespace

std::optional<QMargins> frameExtents(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    return readExtents(c, xcb_window_t(window->winId()), atom(c, "_NET_FRAME_EXTENTS"));
}

bool sendFrameRequest(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    const auto w = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(c);
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!wmSupports(c, root, request))
        return false;

    // A window the window manager has withdrawn keeps the figures it left there (openbox leaves
    // zeros); cleared first, only the answer counts.
    xcb_delete_property(c, w, atom(c, "_NET_FRAME_EXTENTS"));
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    xcb_flush(c);
    return true;
}

std::optional<QMargins> frameAnswer(QWidget *window, std::chrono::steady_clock::time_point deadline)
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const auto w = xcb_window_t(window->winId());
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    // The answer is a property on our own window; read it back with round trips rather than
    // through Qt's event queue, which must not run here.
    do {
        if (auto m = readExtents(c, w, extents))
            return m;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

std::optional<QMargins> requestFrameExtents(QWidget *window)
{
    if (!sendFrameRequest(window))
        return std::nullopt;
    return frameAnswer(window, std::chrono::steady_clock::now() + kFrameAnswerWait);
}

std::optional<QMargins> frameFromEvent(QWidget *window, const QByteArray &eventType, void *message)
{
    xcb_connection_t *c = connection();
    if (!c || eventType != "xcb_generic_event_t")
        return std::nullopt;
    const auto *ev = static_cast<const xcb_generic_event_t *>(message);
    const auto w = xcb_window_t(window->winId());
    switch (ev->response_type & ~0x80) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(ev);
        if (p->window != w || p->state != XCB_PROPERTY_NEW_VALUE)
            return std::nullopt;
        const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
        return p->atom == extents ? readExtents(c, w, extents) : std::nullopt;
    }
    case XCB_MAP_NOTIFY: {
        if (reinterpret_cast<const xcb_map_notify_event_t *>(ev)->window != w)
            return std::nullopt;
        // A window manager that announces the property sets it when it is ready: wait for that.
        const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
        if (wmSupports(c, rootOf(c), extents))
            return readExtents(c, w, extents);
        return frameWindowMargins(c, w);
    }
    default:
        return std::nullopt;
    }
}

} // namespace platform
