#pragma once

#include <QObject>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace dv {

namespace detail {
template <typename Fn, typename Tuple, std::size_t... I>
constexpr bool invocableWith(std::index_sequence<I...>)
{
    return std::is_invocable_v<Fn &, std::tuple_element_t<I, Tuple>...>;
}

// Calls fn with as many of the signal's leading arguments as it takes, as a
// plain connect to a slot with fewer parameters does.
template <std::size_t N, typename Fn, typename Tuple>
void callWithLeading(Fn &fn, Tuple &args)
{
    if constexpr (invocableWith<Fn, Tuple>(std::make_index_sequence<N>{}))
        [&]<std::size_t... I>(std::index_sequence<I...>) { fn(std::get<I>(args)...); }(std::make_index_sequence<N>{});
    else if constexpr (N > 0)
        callWithLeading<N - 1>(fn, args);
    else
        static_assert(N > 0, "the handler takes none of the signal's arguments");
}
} // namespace detail

// Hands the exception being handled to the application's hook (error log;
// the quiet abort is dropped). Call only inside a catch block.
void reportHandlerException() noexcept;

// Connects a signal to a handler that catches inside the slot, so no
// exception ever unwinds through Qt's signal machinery. Every handler a
// window, page or dialog connects goes through here. The handler may take
// the signal's arguments or none.
template <typename Sender, typename Signal, typename Fn>
QMetaObject::Connection guardedConnect(const Sender *sender, Signal signal, const QObject *context, Fn fn,
                                       Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(
        sender, signal, context,
        [fn = std::move(fn)](auto &&...args) mutable {
            try {
                auto all = std::forward_as_tuple(args...);
                detail::callWithLeading<sizeof...(args)>(fn, all);
            } catch (...) {
                reportHandlerException();
            }
        },
        type);
}

// The same for a member function of the receiver.
template <typename Sender, typename Signal, typename Receiver, typename R, typename... A>
QMetaObject::Connection guardedConnect(const Sender *sender, Signal signal, Receiver *receiver,
                                       R (Receiver::*slot)(A...), Qt::ConnectionType type = Qt::AutoConnection)
{
    return guardedConnect(
        sender, signal, receiver,
        [receiver, slot](auto &&...args) {
            auto all = std::forward_as_tuple(args...);
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                (receiver->*slot)(std::get<I>(all)...);
            }(std::make_index_sequence<sizeof...(A)>{});
        },
        type);
}

} // namespace dv
