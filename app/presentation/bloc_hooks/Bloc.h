#pragma once

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/streams/BroadcastStream.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// A state record is a plain value with equality and `jsonFields()`; the fields give it its
// text form and tell the holder which per-field properties changed.
template <class S>
concept StateRecord = JsonRecord<S> && std::equality_comparable<S>;

// The record with one field replaced: the copy-with of every state record.
template <class S, class T, class V>
S copyWith(S record, T S::*member, V&& value)
{
    record.*member = std::forward<V>(value);
    return record;
}

template <StateRecord S>
std::string stateText(const S& state)
{
    return recordToJson(state).dump(-1, ' ', false, tandrel::Json::error_handler_t::replace);
}

// The untyped face of every state holder, which QML and the registries see. Subclasses declare
// one Q_PROPERTY per state field, named as the field, with the notify signal `<field>Changed`;
// the shared code below emits those signals only for fields whose value changed.
class BlocBase : public QObject {
    Q_OBJECT
    // `watch`: the whole state, notified on every published state.
    Q_PROPERTY(QVariantMap state READ stateMap NOTIFY stateChanged)
    Q_PROPERTY(QString stateText READ stateTextQ NOTIFY stateChanged)
    Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)

public:
    explicit BlocBase(QObject* parent = nullptr) : QObject(parent) {}

    bool isClosed() const { return m_closed; }
    // Stops the holder: subclasses cancel their own subscriptions first, then call this.
    virtual void close();
    // The holder's start (subscriptions, first loads); the plumbing calls it once when bound.
    virtual void onBind() {}
    virtual QString stateTypeName() const = 0;
    // Empty for holders without effects.
    virtual QString effectTypeName() const { return {}; }
    // Whether this holder is of the named class (plain or namespace-qualified) or derives from it.
    bool isA(const QString& typeName) const;

    virtual QVariantMap stateMap() const = 0;
    QString stateTextQ() const { return QString::fromStdString(stateTextStd()); }
    virtual std::string stateTextStd() const = 0;

signals:
    void stateChanged();
    void closedChanged();

protected:
    void notifyFieldChanged(std::string_view field);

private:
    bool m_closed = false;
};

QVariantMap jsonToVariantMap(const Json& object);

// A state holder of state S: an immutable current state, later states to listeners, `emitState`
// (the toolkit's `emit`, a Qt keyword here) and `close`.
template <StateRecord S>
class Cubit : public BlocBase {
public:
    using State = S;

    explicit Cubit(S initial, QObject* parent = nullptr) : BlocBase(parent), m_state(std::move(initial)) {}

    const S& state() const { return m_state; }

    // A state equal to the current one is not published again.
    void emitState(S next)
    {
        if (isClosed())
            throw StateError("Cannot emit new states after calling close");
        if (next == m_state)
            return;
        S previous = std::exchange(m_state, std::move(next));
        std::apply(
            [&](const auto&... fields) {
                (
                    [&](const auto& f) {
                        if (!(previous.*(f.member) == m_state.*(f.member)))
                            notifyFieldChanged(f.key);
                    }(fields),
                    ...);
            },
            S::jsonFields());
        emit stateChanged();
        m_stream.add(m_state);
    }

    // Later states, delivered on the event loop.
    [[nodiscard]] Subscription listen(std::function<void(const S&)> onState) { return m_stream.listen(std::move(onState)); }

    QVariantMap stateMap() const override { return jsonToVariantMap(recordToJson(m_state)); }
    std::string stateTextStd() const override { return stateText(m_state); }

private:
    S m_state;
    BroadcastStream<S> m_stream;
};

// A state holder that publishes effects of type E.
template <class E>
class BaseEffector {
public:
    virtual ~BaseEffector() = default;
    virtual BroadcastStream<E>& effectsStream() = 0;
};

// The effect half of a holder: a broadcast stream made on first use. Only listeners subscribed
// when an effect is emitted get it; nothing is replayed.
template <class E>
class Effects {
public:
    virtual ~Effects() = default;

    BroadcastStream<E>& effectsStream()
    {
        if (!m_effects)
            m_effects = std::make_unique<BroadcastStream<E>>();
        return *m_effects;
    }
    bool isEffectsClosed() const { return m_effectsClosed; }
    void closeEffects()
    {
        m_effectsClosed = true;
        m_effects.reset();
    }

protected:
    bool m_effectsClosed = false;
    std::unique_ptr<BroadcastStream<E>> m_effects;
};

// The base of every screen holder with effects. QML sees each effect as a signal: subclasses
// override publishEffect to emit it.
template <StateRecord S, class E>
class CubitWithEffects : public Cubit<S>, public Effects<E>, public BaseEffector<E> {
public:
    using Effect = E;
    using Cubit<S>::Cubit;

    BroadcastStream<E>& effectsStream() override { return Effects<E>::effectsStream(); }

    void emitEffect(E effect)
    {
        if (this->isClosed() || this->isEffectsClosed())
            throw StateError("Cannot use effects after calling close");
        publishEffect(effect);
        this->effectsStream().add(std::move(effect));
    }

    // Effects close first, then the holder.
    void close() override
    {
        if (!this->isEffectsClosed())
            this->closeEffects();
        Cubit<S>::close();
    }

protected:
    virtual void publishEffect(const E&) {}
};

} // namespace tandrel
