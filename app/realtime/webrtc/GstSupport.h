#pragma once

#include <gst/gst.h>

#include <QCoro/QCoroTask>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tandrel::realtime::gst {

// Initialises GStreamer once for the process; raises StateError when it cannot.
void ensureInitialised();

// Pipelines made and not yet freed, process-wide: a leak shows here.
int livePipelines();
void countUntilFinalized(GstElement* pipeline);

// Keeps libnice on the given local addresses with no UPnP and no TCP candidates; with no
// addresses libnice picks the machine's interfaces itself.
void configureIce(GstElement* webrtcbin, const std::vector<std::string>& localAddresses);

// A GstPromise whose reply the event-loop thread can await: webrtcbin answers on its own thread.
class PromiseWait {
public:
    PromiseWait();
    ~PromiseWait();
    PromiseWait(const PromiseWait&) = delete;
    PromiseWait& operator=(const PromiseWait&) = delete;

    // Hand this to webrtcbin (it takes its own reference).
    GstPromise* promise() const { return m_promise; }
    // The reply, or null when webrtcbin did not answer within `limit` or answered with an error;
    // owned by the promise.
    QCoro::Task<const GstStructure*> reply(std::chrono::milliseconds limit);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    GstPromise* m_promise = nullptr;
};

// The error text that webrtcbin put into a promise reply, if any.
std::string promiseError(const GstStructure* reply);

// True when the text is an SDP session description with at least one media section.
bool isValidSdp(const std::string& text);

// Level messages carry decibels per channel; the loudest channel as a linear amplitude in 0..1.
double loudestLinearRms(const GstStructure* levelMessage);

} // namespace tandrel::realtime::gst
