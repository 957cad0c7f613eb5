#include "realtime/webrtc/GstAudioDevices.h"

#include "core/async/WorkerResult.h"
#include "realtime/webrtc/GstSupport.h"

#include <gst/gst.h>

namespace tandrel::realtime {

namespace {

// The sound server's own name of the device when it gives one: it stays the same between runs,
// unlike the position in the list.
std::string deviceId(GstDevice* device)
{
    std::string id;
    if (GstStructure* props = gst_device_get_properties(device)) {
        for (const char* key : {"node.name", "device.name", "alsa.id", "object.path"})
            if (const gchar* value = gst_structure_get_string(props, key); value && *value) {
                id = value;
                break;
            }
        gst_structure_free(props);
    }
    if (id.empty()) {
        gchar* name = gst_device_get_display_name(device);
        id = name ? name : "";
        g_free(name);
    }
    return id;
}

template <class Visit>
void forEachDevice(const char* deviceClass, Visit visit)
{
    gst::ensureInitialised();
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
    if (gst_device_monitor_start(monitor)) {
        GList* devices = gst_device_monitor_get_devices(monitor);
        for (GList* item = devices; item; item = item->next)
            visit(GST_DEVICE(item->data));
        g_list_free_full(devices, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
}

void listDevices(const char* deviceClass, const char* kind, std::vector<MediaDeviceInfo>& found)
{
    forEachDevice(deviceClass, [&found, kind](GstDevice* device) {
        gchar* label = gst_device_get_display_name(device);
        found.push_back(MediaDeviceInfo{deviceId(device), label ? label : "", kind});
        g_free(label);
    });
}

GstElement* makeElementFor(const char* deviceClass, const std::string& id)
{
    GstElement* made = nullptr;
    forEachDevice(deviceClass, [&made, &id](GstDevice* device) {
        if (!made && deviceId(device) == id)
            made = gst_device_create_element(device, nullptr);
    });
    return made;
}

} // namespace

std::vector<MediaDeviceInfo> GstAudioDeviceEnumerator::enumerateDevices()
{
    std::vector<MediaDeviceInfo> found;
    listDevices("Audio/Source", "audioinput", found);
    listDevices("Audio/Sink", "audiooutput", found);
    return found;
}

QCoro::Task<std::vector<MediaDeviceInfo>> GstAudioDeviceEnumerator::enumerateDevicesAsync()
{
    // The listing touches nothing of this object, so it may outlive it.
    auto listing = runInBackground([] { return GstAudioDeviceEnumerator().enumerateDevices(); });
    auto devices = co_await listing;
    co_return devices;
}

void GstAudioDeviceEnumerator::prepareInBackground()
{
    // A first listing loads the device providers too; later ones only ask them. A failure is
    // dropped: whoever lists next meets it and reports it.
    runInBackground([] { GstAudioDeviceEnumerator().enumerateDevices(); });
}

GstElement* makeAudioSourceElement(const AudioDevice& device)
{
    if (GstElement* element = makeElementFor("Audio/Source", device.id))
        return element;
    return device.id == "default" ? gst_element_factory_make("autoaudiosrc", nullptr) : nullptr;
}

GstElement* makeAudioSinkElement(const std::optional<AudioDevice>& device)
{
    if (device)
        if (GstElement* element = makeElementFor("Audio/Sink", device->id))
            return element;
    return gst_element_factory_make("autoaudiosink", nullptr);
}

} // namespace tandrel::realtime
