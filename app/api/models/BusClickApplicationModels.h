/*
 * Declares the wire models for bus, click-track and application operations, each a struct whose
 * fields() list drives reading, writing, building, equality and hashing through Model.h. Each
 * operation has a one-member operationType enum and an action enum. The bus and click-track
 * operations take an optional update value: a wrapper whose any-of union holds whichever small
 * model the JSON matches. The extern declarations at the end keep the template machinery out of
 * every unit that includes this header.
 */
#pragma once

#include "api/models/Model.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// Bus, click-track and application operations.

namespace tandrel::api {

// enumTypeName feeds typeName in read errors and also hashOf, which mixes the type name with the
// member's index, so the enum's type is part of every member's hash.
enum class YOXBusActionOperationTypeEnum { bus };
constexpr std::string_view enumTypeName(YOXBusActionOperationTypeEnum) { return "YOXBusActionOperationTypeEnum"; }
// readEnum tries a JSON string as wire text first, then as member name. Any other JSON value, a
// number included, fails with the unknownEnumMember error quoting an empty text.
constexpr auto enumTable(YOXBusActionOperationTypeEnum)
{
    using E = YOXBusActionOperationTypeEnum;
    return std::array{
        EnumEntry<E>{E::bus, "bus"},
    };
}

enum class YOXBusActionActionEnum { set_, remove, update };
constexpr std::string_view enumTypeName(YOXBusActionActionEnum) { return "YOXBusActionActionEnum"; }
constexpr auto enumTable(YOXBusActionActionEnum)
{
    using E = YOXBusActionActionEnum;
    return std::array{
        EnumEntry<E>{E::set_, "set_", "set"},
        EnumEntry<E>{E::remove, "remove"},
        EnumEntry<E>{E::update, "update"},
    };
}

enum class YOXClickTrackActionOperationTypeEnum { clickTrack };
constexpr std::string_view enumTypeName(YOXClickTrackActionOperationTypeEnum) { return "YOXClickTrackActionOperationTypeEnum"; }
constexpr auto enumTable(YOXClickTrackActionOperationTypeEnum)
{
    using E = YOXClickTrackActionOperationTypeEnum;
    return std::array{
        EnumEntry<E>{E::clickTrack, "clickTrack"},
    };
}

enum class YOXClickTrackActionActionEnum { create, update };
constexpr std::string_view enumTypeName(YOXClickTrackActionActionEnum) { return "YOXClickTrackActionActionEnum"; }
constexpr auto enumTable(YOXClickTrackActionActionEnum)
{
    using E = YOXClickTrackActionActionEnum;
    return std::array{
        EnumEntry<E>{E::create, "create"},
        EnumEntry<E>{E::update, "update"},
    };
}

enum class YOXClickTrackContextUpdateTypeSoundNameEnum { classic, marimba, MPC };
constexpr std::string_view enumTypeName(YOXClickTrackContextUpdateTypeSoundNameEnum) { return "YOXClickTrackContextUpdateTypeSoundNameEnum"; }
constexpr auto enumTable(YOXClickTrackContextUpdateTypeSoundNameEnum)
{
    using E = YOXClickTrackContextUpdateTypeSoundNameEnum;
    return std::array{
        EnumEntry<E>{E::classic, "classic", "Classic"},
        EnumEntry<E>{E::marimba, "marimba", "Marimba"},
        EnumEntry<E>{E::MPC, "MPC"},
    };
}

enum class YOXApplicationActionOperationTypeEnum { application };
constexpr std::string_view enumTypeName(YOXApplicationActionOperationTypeEnum) { return "YOXApplicationActionOperationTypeEnum"; }
constexpr auto enumTable(YOXApplicationActionOperationTypeEnum)
{
    using E = YOXApplicationActionOperationTypeEnum;
    return std::array{
        EnumEntry<E>{E::application, "application"},
    };
}

enum class YOXApplicationActionActionEnum { editWindow, mixWindow, copy, paste };
constexpr std::string_view enumTypeName(YOXApplicationActionActionEnum) { return "YOXApplicationActionActionEnum"; }
constexpr auto enumTable(YOXApplicationActionActionEnum)
{
    using E = YOXApplicationActionActionEnum;
    return std::array{
        EnumEntry<E>{E::editWindow, "editWindow"},
        EnumEntry<E>{E::mixWindow, "mixWindow"},
        EnumEntry<E>{E::copy, "copy"},
        EnumEntry<E>{E::paste, "paste"},
    };
}

// A bus send level.
struct YOXBusContextUpdateTypeLevel : Model<YOXBusContextUpdateTypeLevel> {
    static constexpr std::string_view modelName = "YOXBusContextUpdateTypeLevel";

    // Required: an object without level fails to read as this model, which lets the any-of in
    // Updatetype tell it apart from a position.
    Number level{};

    static constexpr auto fields()
    {
        using S = YOXBusContextUpdateTypeLevel;
        return std::tuple{
            requiredField("level", &S::level),
        };
    }
};

// A bus send position.
struct YOXBusContextUpdateTypePosition : Model<YOXBusContextUpdateTypePosition> {
    static constexpr std::string_view modelName = "YOXBusContextUpdateTypePosition";

    // Read as a 64-bit integer: a fraction, or an unsigned JSON value above INT64_MAX, fails to
    // read.
    std::int64_t position{};

    static constexpr auto fields()
    {
        using S = YOXBusContextUpdateTypePosition;
        return std::tuple{
            requiredField("position", &S::position),
        };
    }
};

// The update value of a bus operation.
struct Updatetype : Model<Updatetype> {
    static constexpr std::string_view modelName = "Updatetype";
    // isAnyOfWrapper makes this model read from and write to the whole value. There is no "anyOf"
    // key on the wire, whatever the field is called.
    static constexpr bool isAnyOfWrapper = true;

    // readAnyOf tries both members. {"position": 3} holds only the position, since level is
    // required and missing. {} holds neither and fails as unsupported. An object with both keys
    // can hold both, and writing merges the held members' keys into one object, a later member
    // replacing an earlier one's key.
    AnyOf<YOXBusContextUpdateTypeLevel, YOXBusContextUpdateTypePosition> anyOf{};

    static constexpr auto fields()
    {
        using S = Updatetype;
        return std::tuple{
            requiredField("anyOf", &S::anyOf),
        };
    }
};

// A send from a named track to a numbered bus.
struct YOXBusAction : Model<YOXBusAction> {
    static constexpr std::string_view modelName = "YOXBusAction";

    // Required though it has one member: nothing applies a default, so a read without
    // operationType, or a builder that never sets it, fails with the null-field error naming
    // YOXBusAction.
    YOXBusActionOperationTypeEnum operationType{};
    YOXBusActionActionEnum action{};
    // The optional fields are left out of both written forms while absent, and a JSON null reads
    // as absent.
    std::optional<std::int64_t> numberBus;
    std::optional<std::int64_t> position;
    std::optional<std::string> trackName;
    // A nested model field: in a builder, nested<&YOXBusAction::updateType>() reaches it and seeds
    // a sub-builder from any value already set.
    std::optional<Updatetype> updateType;

    // This order is the order of the key, value list from writeListForm, of the text form and of
    // the build checks. With both operationType and action missing, the error names operationType.
    static constexpr auto fields()
    {
        using S = YOXBusAction;
        return std::tuple{
            requiredField("operationType", &S::operationType),
            requiredField("action", &S::action),
            optionalField("numberBus", &S::numberBus),
            optionalField("position", &S::position),
            optionalField("trackName", &S::trackName),
            optionalField("updateType", &S::updateType),
        };
    }
};

// The click sound.
struct YOXClickTrackContextUpdateTypeSound : Model<YOXClickTrackContextUpdateTypeSound> {
    static constexpr std::string_view modelName = "YOXClickTrackContextUpdateTypeSound";

    YOXClickTrackContextUpdateTypeSoundNameEnum name{};

    static constexpr auto fields()
    {
        using S = YOXClickTrackContextUpdateTypeSound;
        return std::tuple{
            requiredField("name", &S::name),
        };
    }
};

// A click position; the same shape as a bus position, but its own type.
struct YOXClickTrackContextUpdateTypeClickNotes : Model<YOXClickTrackContextUpdateTypeClickNotes> {
    static constexpr std::string_view modelName = "YOXClickTrackContextUpdateTypeClickNotes";

    std::int64_t position{};

    static constexpr auto fields()
    {
        using S = YOXClickTrackContextUpdateTypeClickNotes;
        return std::tuple{
            requiredField("position", &S::position),
        };
    }
};

// The update value of a click-track operation.
struct Updatetype1 : Model<Updatetype1> {
    static constexpr std::string_view modelName = "Updatetype1";
    static constexpr bool isAnyOfWrapper = true;

    // Same scheme as Updatetype: {"position": 2} holds only the click-notes member, since a sound
    // requires name. The two members share no key, so writing both back keeps both.
    AnyOf<YOXClickTrackContextUpdateTypeSound, YOXClickTrackContextUpdateTypeClickNotes> anyOf{};

    static constexpr auto fields()
    {
        using S = Updatetype1;
        return std::tuple{
            requiredField("anyOf", &S::anyOf),
        };
    }
};

// Creates or updates the click track.
struct YOXClickTrackAction : Model<YOXClickTrackAction> {
    static constexpr std::string_view modelName = "YOXClickTrackAction";

    YOXClickTrackActionOperationTypeEnum operationType{};
    YOXClickTrackActionActionEnum action{};
    // Required text: an empty string reads and builds. A non-text value fails to read, and so does
    // a text longer than kMaxTextBytes.
    std::string name{};
    std::optional<Updatetype1> updateType;

    static constexpr auto fields()
    {
        using S = YOXClickTrackAction;
        return std::tuple{
            requiredField("operationType", &S::operationType),
            requiredField("action", &S::action),
            requiredField("name", &S::name),
            optionalField("updateType", &S::updateType),
        };
    }
};

// The edit window, the mix window, copy or paste.
struct YOXApplicationAction : Model<YOXApplicationAction> {
    static constexpr std::string_view modelName = "YOXApplicationAction";

    YOXApplicationActionOperationTypeEnum operationType{};
    YOXApplicationActionActionEnum action{};
    // Only a JSON boolean reads, and null or absence leaves it empty. Nothing here ties it to
    // which action is set.
    std::optional<bool> isWindowValue;

    static constexpr auto fields()
    {
        using S = YOXApplicationAction;
        return std::tuple{
            requiredField("operationType", &S::operationType),
            requiredField("action", &S::action),
            optionalField("isWindowValue", &S::isWindowValue),
        };
    }
};

} // namespace tandrel::api

// Each line must be matched by its instantiation in Models.cpp, or using that model's machinery
// fails to link. A model added above without a line here is compiled again in every unit that uses
// it.
TANDREL_API_EXTERN_MODEL(YOXBusContextUpdateTypeLevel)
TANDREL_API_EXTERN_MODEL(YOXBusContextUpdateTypePosition)
TANDREL_API_EXTERN_MODEL(Updatetype)
TANDREL_API_EXTERN_MODEL(YOXBusAction)
TANDREL_API_EXTERN_MODEL(YOXClickTrackContextUpdateTypeSound)
TANDREL_API_EXTERN_MODEL(YOXClickTrackContextUpdateTypeClickNotes)
TANDREL_API_EXTERN_MODEL(Updatetype1)
TANDREL_API_EXTERN_MODEL(YOXClickTrackAction)
TANDREL_API_EXTERN_MODEL(YOXApplicationAction)
