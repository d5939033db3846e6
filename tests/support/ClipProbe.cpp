/*
 * Runs an AVI file through a small GStreamer pipeline, filesrc to avidemux to fakesink, and
 * collects facts about the stream. The demuxer adds its pads only after reading the file's header,
 * so linkVideo connects the sink at that point, and countFrame then sees each buffer arrive there.
 * Both callbacks write to the Probe on probeClip's stack, so the pipeline must be stopped before
 * that function returns.
 */
#include "ClipProbe.h"

#include <QFile>
#include <gst/gst.h>

namespace testsupport {

namespace {

struct Probe {
    ClipFacts facts;
    GstElement* sink = nullptr;
};

void linkVideo(GstElement*, GstPad* pad, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    GstPad* in = gst_element_get_static_pad(probe->sink, "sink");
    // The sink has a single pad, so further pads of the demuxer stay unlinked.
    if (!gst_pad_is_linked(in))
        gst_pad_link(pad, in);
    gst_object_unref(in);
}

GstPadProbeReturn countFrame(GstPad* pad, GstPadProbeInfo*, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    // Size and rate are read on the first buffer only; by then the caps are set on the pad.
    if (probe->facts.frames++ == 0) {
        GstCaps* caps = gst_pad_get_current_caps(pad);
        if (caps) {
            const GstStructure* s = gst_caps_get_structure(caps, 0);
            gst_structure_get_int(s, "width", &probe->facts.width);
            gst_structure_get_int(s, "height", &probe->facts.height);
            gst_structure_get_fraction(s, "framerate", &probe->facts.rateNumerator,
                                       &probe->facts.rateDenominator);
            gst_caps_unref(caps);
        }
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

ClipFacts probeClip(const QString& path) {
    gst_init(nullptr, nullptr);
    Probe probe;
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* demux = gst_element_factory_make("avidemux", nullptr);
    probe.sink = gst_element_factory_make("fakesink", nullptr);
    if (!pipeline || !source || !demux || !probe.sink)
        return probe.facts;
    gst_bin_add_many(GST_BIN(pipeline), source, demux, probe.sink, nullptr);
    gst_element_link(source, demux);
    g_object_set(source, "location", QFile::encodeName(path).constData(), nullptr);
    // Takes buffers as fast as they can be read. At playback speed a clip longer than ten seconds
    // would outlast the wait below.
    g_object_set(probe.sink, "sync", FALSE, nullptr);
    g_signal_connect(demux, "pad-added", G_CALLBACK(linkVideo), &probe);
    GstPad* in = gst_element_get_static_pad(probe.sink, "sink");
    gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_BUFFER, countFrame, &probe, nullptr);
    gst_object_unref(in);

    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // On a timeout end is null, so the clip counts as unreadable, just as after an error.
    probe.facts.readable = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    // Stops the streaming threads, so no callback touches probe any more, and must come before the
    // pipeline is released.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return probe.facts;
}

} // namespace testsupport
