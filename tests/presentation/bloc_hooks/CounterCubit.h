/*
 * Test holders for the bloc hooks. CounterState holds a count and a label. CounterCubit changes
 * them by emitting a modified copy and turns each effect into a navigate signal. OtherCubit shares
 * the state type but gives it a different state name.
 */
#pragma once

#include "presentation/bloc_hooks/Bloc.h"

#include <QString>

namespace tandrel::test {

struct CounterState {
    int count = 0;
    std::string label;

    // The field names given here shape the state text, which reads like {"count":1,"label":"a"}.
    static constexpr auto jsonFields()
    {
        return std::tuple{field("count", &CounterState::count), field("label", &CounterState::label)};
    }
    bool operator==(const CounterState&) const = default;
};

struct CounterEffect {
    std::string target;
};

// A small holder with two fields and one effect, as the screens' holders are built.
class CounterCubit : public CubitWithEffects<CounterState, CounterEffect> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)

public:
    CounterCubit() : CubitWithEffects(CounterState{}) {}
    int count() const { return state().count; }
    QString label() const { return QString::fromStdString(state().label); }
    // Hook lookups by state or effect name match these strings, not the C++ type names.
    QString stateTypeName() const override { return QStringLiteral("CounterState"); }
    QString effectTypeName() const override { return QStringLiteral("CounterEffect"); }
    // binds counts how many times the holder has been started.
    void onBind() override { ++binds; }

    // Each change builds a copy with one field replaced, and the Cubit test checks that
    // countChanged and labelChanged fire only for the field that really changed.
    Q_INVOKABLE void increment() { emitState(copyWith(state(), &CounterState::count, state().count + 1)); }
    Q_INVOKABLE void setLabel(const QString& label) { emitState(copyWith(state(), &CounterState::label, label.toStdString())); }
    Q_INVOKABLE void go(const QString& target) { emitEffect(CounterEffect{target.toStdString()}); }

    int binds = 0;

signals:
    void countChanged();
    void labelChanged();
    void navigate(const QString& target);

protected:
    // Each effect reaches QML as navigate with its target, which a Connections onNavigate handler
    // receives.
    void publishEffect(const CounterEffect& effect) override { emit navigate(QString::fromStdString(effect.target)); }
};

// A second holder type, to tell lookups by class from lookups by state.
class OtherCubit : public Cubit<CounterState> {
    Q_OBJECT
public:
    OtherCubit() : Cubit(CounterState{}) {}
    // In a lookup by state, this name is the only thing that tells it apart from CounterCubit.
    QString stateTypeName() const override { return QStringLiteral("OtherState"); }
};

} // namespace tandrel::test
