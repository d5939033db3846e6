/*
 * Looks up each element factory by name in the GStreamer registry, without creating an element,
 * and returns the names it did not find.
 */
#include "platform/capture/CaptureCheck.h"

#include "platform/capture/GstSupport.h"

namespace platform::capture {

QStringList missingCaptureElements() {
    gst::ensureInitialised();
    QStringList missing;
    for (const char* factory : {"videotestsrc", "videoconvert", "capsfilter", "jpegdec", "appsrc",
                                "fakesink", "videoflip", "jpegenc", "avimux", "filesink"}) {
        // A factory that is found comes with a reference to give back.
        GstElementFactory* found = gst_element_factory_find(factory);
        if (found)
            gst_object_unref(found);
        else
            missing << QString::fromLatin1(factory);
    }
    return missing;
}

} // namespace platform::capture
