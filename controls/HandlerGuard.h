// SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <concepts>
#include <functional>
#include <utility>

// Debian builds Qt without unwind tables: an error that passes through Qt's frames (signal
// dispatch, event functions) skips every destructor there. So each handler stops its errors
// where it starts: the error goes to the error box and the event loop goes on.

// Runs a handler; an error escaping it shows the error box. False when it did.
bool runHandler(const std::function<void()> &handler);

// A slot that runs inside runHandler, for connect: connect(sender, &S::signal, this,
// guardedSlot(this, &Receiver::handler)) or guardedSlot([this] { ... }).
template <class Handler> class GuardedSlot
{
public:
    explicit GuardedSlot(Handler handler) : m_handler(std::move(handler)) {}

    template <class... Args>
    requires std::invocable<const Handler &, Args...>
    void operator()(Args &&...args) const
    {
        runHandler([&] { std::invoke(m_handler, std::forward<Args>(args)...); });
    }

private:
    Handler m_handler;
};

template <class Handler> GuardedSlot<Handler> guardedSlot(Handler handler)
{
    return GuardedSlot<Handler>(std::move(handler));
}

template <class Object, class... Params>
auto guardedSlot(Object *object, void (Object::*handler)(Params...))
{
    return guardedSlot([object, handler](Params... args) { (object->*handler)(args...); });
}

// Runs start-up and the event loop. An error escaping it shows the "Application Error" box
// (or, without an application object, goes to stderr) and gives exit code 1; otherwise gives
// what startUp returned. Meant for main:
//     QuilloryApplication app(argc, argv);
//     return runStartUpGuarded([&] { ...create windows...; return app.exec(); });
int runStartUpGuarded(const std::function<int()> &startUp);
