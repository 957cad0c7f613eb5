// The backend's replies: the reply-text guard of the HTTP client, the REST entities the app's own
// client reads, and the generated models of the server-command and session-pass routes. What
// reads must write a form that reads back (entities: as the same value).

#include "FuzzSupport.h"

#include "api/entity/MessageNetwork.h"
#include "api/entity/SessionResponseNetwork.h"
#include "api/entity/UsageNetwork.h"
#include "api/entity/UserProfileData.h"
#include "api/http/HttpClient.h"
#include "api/models/ServerCommandModels.h"
#include "api/models/SessionPassModels.h"

using namespace tandrel;
using fuzz::refusalsAllowed;
using fuzz::require;

namespace {

template <class E>
void readEntity(const Json& json)
{
    std::optional<E> read;
    refusalsAllowed([&] { read = E::fromJson(json); });
    if (!read)
        return;
    (void)read->toString();
    std::optional<E> again;
    require(refusalsAllowed([&] { again = E::fromJson(read->toJson()); }), "an entity's own JSON is refused",
            json::dumpSafe(read->toJson()));
    require(*again == *read, "entity round trip changes the value", json::dumpSafe(json));
}

template <class M>
void readModel(const Json& json)
{
    auto read = api::tryReadObjectForm<M>(json);
    if (!read)
        return;
    const M value = std::move(read).take();
    (void)api::textForm(value);
    Json written;
    if (!refusalsAllowed([&] { written = api::writeObjectForm(value); }))
        return; // only a date-time outside UTC fails to write
    refusalsAllowed([&] { (void)api::writeListForm(value); });
    // Readable again, but not always equal: an any-of union writes the keys of every member it
    // kept into one object, and that object may satisfy more members when read back.
    auto again = api::tryReadObjectForm<M>(written);
    require(static_cast<bool>(again), "a model's own object form is refused", json::dumpSafe(written));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::textOf(data, size);
    // The client scans the nesting before it parses; a refused text is never parsed.
    if (!refusalsAllowed([&] { json::checkBounds(text, {}, "POST /fuzz"); }))
        return 0;
    Json json;
    if (!fuzz::parseJson(text, json))
        return 0;
    readEntity<SessionResponseNetwork>(json);
    readEntity<MessagesPage>(json);
    readEntity<SessionsPage>(json);
    readEntity<SaveResponse>(json);
    readEntity<UsageIngestResponseNetwork>(json);
    readEntity<UserProfileData>(json);
    readModel<api::YOXResponse>(json);
    readModel<api::YOXRequest>(json);
    readModel<api::SessionPassEntryResponse>(json);
    readModel<api::SessionPassEntryRequest>(json);
    return 0;
}
