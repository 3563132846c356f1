// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TaskbarState.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace {

// These are the EWMH codes for the client message: 1 as the action adds the state, and 1 as the
// source indication marks a normal application.
constexpr std::uint32_t NetWmStateAdd = 1;
constexpr std::uint32_t SourceApplication = 1;

// Each xcb reply is allocated with malloc and must be released with free, which the deleter does
// on every return path.
template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t *x11Connection()
{
    // There is no connection when there is no QGuiApplication yet or when the platform is not X11.
    // Both public functions then return early.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // only_if_exists is 0, so the server creates the atom if it does not exist yet. This is a
    // blocking round trip, and a failed request yields a null reply and so XCB_ATOM_NONE.
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<xcb_atom_t> netWmState(xcb_connection_t *connection, xcb_window_t window,
                                   xcb_atom_t property)
{
    // Reads from offset 0 up to 1024 units of 32 bits each, without deleting the property.
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024),
            nullptr),
        &std::free);
    // A window without the property replies with type NONE, which gives an empty list, as does any
    // reply that is not a list of 32-bit atoms.
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return {};
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes, so dividing by the atom size gives the atom count.
    return {atoms, atoms + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t)};
}

} // namespace

void skipTaskbar(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || !window->isWindow())
        return;
    // winId() creates the native window if the widget has none yet, so an id exists before the
    // first show.
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skip = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    // A window not yet mapped carries the state in its property, which Qt keeps when it adds
    // its own states at mapping; a mapped one asks the window manager.
    std::vector<xcb_atom_t> atoms = netWmState(connection, id, state);
    // The skip atom is added only when it is absent, so repeated calls from every show event do
    // not duplicate it. Replace mode writes the whole list back, the states already there
    // included.
    if (std::find(atoms.begin(), atoms.end(), skip) == atoms.end()) {
        atoms.push_back(skip);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            std::uint32_t(atoms.size()), atoms.data());
    }
    // The zero initialisation leaves data32[2], the second property, at 0, meaning none. data32[0]
    // is the action, data32[1] the first property and data32[3] the source.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    message.data.data32[0] = NetWmStateAdd;
    message.data.data32[1] = skip;
    message.data.data32[3] = SourceApplication;
    // EWMH wants such requests sent to the root window with both substructure masks, so the window
    // manager receives them. Only the first screen's root is used.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    // Flushing sends the requests now instead of leaving them buffered until Qt flushes the
    // connection.
    xcb_flush(connection);
}

bool skipsTaskbar(QWidget *window)
{
    xcb_connection_t *connection = x11Connection();
    // The windowHandle check keeps winId() below from creating a native window for a widget that
    // was never shown.
    if (!connection || !window->isWindow() || !window->windowHandle())
        return false;
    const std::vector<xcb_atom_t> atoms =
        netWmState(connection, xcb_window_t(window->winId()), atom(connection, "_NET_WM_STATE"));
    // Only the window's property is read; the window manager is not asked.
    return std::find(atoms.begin(), atoms.end(), atom(connection, "_NET_WM_STATE_SKIP_TASKBAR")) !=
           atoms.end();
}
