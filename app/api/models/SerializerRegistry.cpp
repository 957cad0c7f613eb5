/*
 * Builds the static table that maps a wire name to functions that read JSON as that type and write
 * it back in one of three forms. Each function first reads the input with tryReadObjectForm<T>; on
 * failure it returns that error unchanged, and otherwise it writes the object form, the list form,
 * or the text form of the value it read. The table is built on the first call to modelSerializers
 * and is shared for the rest of the program, and findModelSerializer looks entries up by exact
 * name.
 */
#include "SerializerRegistry.h"

#include "api/models/RegistryModels.h"
#include "api/models/ServerCommandModels.h"

namespace tandrel::api {

namespace {

// Reads, then writes the object form again, so the output shows how the type sees its input after
// reading.
template <class T>
Result<Json> objectFormOf(const Json& json)
{
    auto read = tryReadObjectForm<T>(json);
    if (!read)
        return std::move(read).error();
    return writeObjectForm(read.value());
}

// Same read as above, but written in list form.
template <class T>
Result<Json> listFormOf(const Json& json)
{
    auto read = tryReadObjectForm<T>(json);
    if (!read)
        return std::move(read).error();
    return writeListForm(read.value());
}

// Same read as above, producing the text form instead of JSON.
template <class T>
Result<std::string> textFormOf(const Json& json)
{
    auto read = tryReadObjectForm<T>(json);
    if (!read)
        return std::move(read).error();
    return textForm(read.value());
}

// Each instantiation yields distinct function addresses; ModelEnum<T> is passed along as given.
template <class T>
ModelSerializerEntry entry(std::string_view wireName)
{
    return {wireName, ModelEnum<T>, &objectFormOf<T>, &listFormOf<T>, &textFormOf<T>};
}

} // namespace

const std::vector<ModelSerializerEntry>& modelSerializers()
{
    // A function-local static, so it is built once, and C++ makes that first initialization
    // thread-safe. Each wire name matches its type's name; a name must stay unique, because lookup
    // returns the first match and a later duplicate could never be found.
    static const std::vector<ModelSerializerEntry> serializers = {
        entry<HTTPValidationError>("HTTPValidationError"),
        entry<Message>("Message"),
        entry<MessageIn>("MessageIn"),
        entry<MessageInModalityEnum>("MessageInModalityEnum"),
        entry<MessageInRoleEnum>("MessageInRoleEnum"),
        entry<MessagesPage>("MessagesPage"),
        entry<YOXAPIContext>("YOXAPIContext"),
        entry<YOXAPIContextOperationsInner>("YOXAPIContextOperationsInner"),
        entry<YOXApplicationAction>("YOXApplicationAction"),
        entry<YOXApplicationActionActionEnum>("YOXApplicationActionActionEnum"),
        entry<YOXApplicationActionOperationTypeEnum>("YOXApplicationActionOperationTypeEnum"),
        entry<YOXBusAction>("YOXBusAction"),
        entry<YOXBusActionActionEnum>("YOXBusActionActionEnum"),
        entry<YOXBusActionOperationTypeEnum>("YOXBusActionOperationTypeEnum"),
        entry<YOXBusContextUpdateTypeLevel>("YOXBusContextUpdateTypeLevel"),
        entry<YOXBusContextUpdateTypePosition>("YOXBusContextUpdateTypePosition"),
        entry<YOXClickTrackAction>("YOXClickTrackAction"),
        entry<YOXClickTrackActionActionEnum>("YOXClickTrackActionActionEnum"),
        entry<YOXClickTrackActionOperationTypeEnum>("YOXClickTrackActionOperationTypeEnum"),
        entry<YOXClickTrackContextUpdateTypeClickNotes>("YOXClickTrackContextUpdateTypeClickNotes"),
        entry<YOXClickTrackContextUpdateTypeSound>("YOXClickTrackContextUpdateTypeSound"),
        entry<YOXClickTrackContextUpdateTypeSoundNameEnum>("YOXClickTrackContextUpdateTypeSoundNameEnum"),
        entry<YOXCurrentState>("YOXCurrentState"),
        entry<YOXRange>("YOXRange"),
        entry<YOXRequest>("YOXRequest"),
        entry<YOXResponse>("YOXResponse"),
        entry<YOXSessionAction>("YOXSessionAction"),
        entry<YOXSessionActionActionEnum>("YOXSessionActionActionEnum"),
        entry<YOXSessionActionOperationTypeEnum>("YOXSessionActionOperationTypeEnum"),
        entry<YOXSessionAudioFormat>("YOXSessionAudioFormat"),
        entry<YOXSessionAudioFormatUpdateActionEnum>("YOXSessionAudioFormatUpdateActionEnum"),
        entry<YOXSessionAudioFormatValueEnum>("YOXSessionAudioFormatValueEnum"),
        entry<YOXSessionBitDepth>("YOXSessionBitDepth"),
        entry<YOXSessionBitDepthUpdateActionEnum>("YOXSessionBitDepthUpdateActionEnum"),
        entry<YOXSessionBitDepthValueEnum>("YOXSessionBitDepthValueEnum"),
        entry<YOXSessionName>("YOXSessionName"),
        entry<YOXSessionNameUpdateActionEnum>("YOXSessionNameUpdateActionEnum"),
        entry<YOXSessionSampleRate>("YOXSessionSampleRate"),
        entry<YOXSessionSampleRateUpdateActionEnum>("YOXSessionSampleRateUpdateActionEnum"),
        entry<YOXSessionSampleRateValueEnum>("YOXSessionSampleRateValueEnum"),
        entry<YOXTempo>("YOXTempo"),
        entry<YOXTempoLocation>("YOXTempoLocation"),
        entry<YOXTempoUpdateActionEnum>("YOXTempoUpdateActionEnum"),
        entry<YOXTimelineSelection>("YOXTimelineSelection"),
        entry<YOXTimelineSelectionTrackUpdateActionEnum>("YOXTimelineSelectionTrackUpdateActionEnum"),
        entry<YOXTrackAction>("YOXTrackAction"),
        entry<YOXTrackActionActionEnum>("YOXTrackActionActionEnum"),
        entry<YOXTrackActionOperationTypeEnum>("YOXTrackActionOperationTypeEnum"),
        entry<YOXTrackAdjective>("YOXTrackAdjective"),
        entry<YOXTrackAdjectiveTrackUpdateActionEnum>("YOXTrackAdjectiveTrackUpdateActionEnum"),
        entry<YOXTrackAdjectiveValueEnum>("YOXTrackAdjectiveValueEnum"),
        entry<YOXTrackFormat>("YOXTrackFormat"),
        entry<YOXTrackInput>("YOXTrackInput"),
        entry<YOXTrackInputTrackUpdateActionEnum>("YOXTrackInputTrackUpdateActionEnum"),
        entry<YOXTrackMute>("YOXTrackMute"),
        entry<YOXTrackMuteTrackUpdateActionEnum>("YOXTrackMuteTrackUpdateActionEnum"),
        entry<YOXTrackName>("YOXTrackName"),
        entry<YOXTrackNameTrackUpdateActionEnum>("YOXTrackNameTrackUpdateActionEnum"),
        entry<YOXTrackOutput>("YOXTrackOutput"),
        entry<YOXTrackOutputTrackUpdateActionEnum>("YOXTrackOutputTrackUpdateActionEnum"),
        entry<YOXTrackPan>("YOXTrackPan"),
        entry<YOXTrackPanTrackUpdateActionEnum>("YOXTrackPanTrackUpdateActionEnum"),
        entry<YOXTrackPreset>("YOXTrackPreset"),
        entry<YOXTrackPresetTrackUpdateActionEnum>("YOXTrackPresetTrackUpdateActionEnum"),
        entry<YOXTrackRecording>("YOXTrackRecording"),
        entry<YOXTrackRecordingTrackUpdateActionEnum>("YOXTrackRecordingTrackUpdateActionEnum"),
        entry<YOXTrackSelect>("YOXTrackSelect"),
        entry<YOXTrackSelectTrackUpdateActionEnum>("YOXTrackSelectTrackUpdateActionEnum"),
        entry<YOXTrackSolo>("YOXTrackSolo"),
        entry<YOXTrackSoloTrackUpdateActionEnum>("YOXTrackSoloTrackUpdateActionEnum"),
        entry<YOXTrackSound>("YOXTrackSound"),
        entry<YOXTrackSoundSubtype>("YOXTrackSoundSubtype"),
        entry<YOXTrackSoundSubtypeTrackUpdateActionEnum>("YOXTrackSoundSubtypeTrackUpdateActionEnum"),
        entry<YOXTrackSoundSubtypeValueEnum>("YOXTrackSoundSubtypeValueEnum"),
        entry<YOXTrackSoundTrackUpdateActionEnum>("YOXTrackSoundTrackUpdateActionEnum"),
        entry<YOXTrackSoundValueEnum>("YOXTrackSoundValueEnum"),
        entry<YOXTrackTimebase>("YOXTrackTimebase"),
        entry<YOXTrackType>("YOXTrackType"),
        entry<YOXTrackVolume>("YOXTrackVolume"),
        entry<YOXTrackVolumeTrackUpdateActionEnum>("YOXTrackVolumeTrackUpdateActionEnum"),
        entry<OpenAISessionIn>("OpenAISessionIn"),
        entry<ProToolsSessionIn>("ProToolsSessionIn"),
        entry<ProToolsSessionsPage>("ProToolsSessionsPage"),
        entry<Role>("Role"),
        entry<SaveResponse>("SaveResponse"),
        entry<SessionPassEntryIn>("SessionPassEntryIn"),
        entry<SessionPassEntryRequest>("SessionPassEntryRequest"),
        entry<SessionPassEntryResponse>("SessionPassEntryResponse"),
        entry<SessionsPage>("SessionsPage"),
        entry<Updatetype>("Updatetype"),
        entry<Updatetype1>("Updatetype1"),
        entry<Updatetype2>("Updatetype2"),
        entry<Updatetype3>("Updatetype3"),
        entry<UserResponse>("UserResponse"),
        entry<UserUpdate>("UserUpdate"),
        entry<ValidationError>("ValidationError"),
        entry<ValidationErrorLocInner>("ValidationErrorLocInner"),
    };
    // The reference stays valid for the rest of the program, so callers may keep entry pointers.
    return serializers;
}

const ModelSerializerEntry* findModelSerializer(std::string_view wireName)
{
    // A linear, exact and case-sensitive scan; an unknown name returns nullptr, which callers must
    // check.
    for (const auto& serializer : modelSerializers())
        if (serializer.wireName == wireName)
            return &serializer;
    return nullptr;
}

} // namespace tandrel::api
