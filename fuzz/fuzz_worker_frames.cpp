// The document worker's answer as the app reads it: whatever a crashed or hostile worker writes must
// give frames or a broken stream, the same however the bytes are cut into reads.
#include "fuzz_support.h"
#include "worker_frames.h"

#include <vector>

namespace {

// 65536 bytes, the payload bound given to each Reader built in readAll().
constexpr qint64 MaxPayload = 1 << 16;

// What one reading of a stream gives: the frames in order, whether the reader broke, and what
// pending() reported at the end.
struct Outcome
{
    std::vector<WorkerFrames::Frame> frames;
    bool broken = false;
    qsizetype pending = 0;
};

// Feeds the bytes in pieces of `chunk` (the last piece may be shorter) and drains every complete
// frame after each piece. `chunk` must be at least 1, or the loop never advances.
Outcome readAll(const QByteArray &bytes, qsizetype chunk)
{
    WorkerFrames::Reader reader(MaxPayload);
    Outcome out;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        reader.append(bytes.mid(at, chunk));
        while (std::optional<WorkerFrames::Frame> frame = reader.next())
            out.frames.push_back(std::move(*frame));
    }
    out.broken = reader.isBroken();
    out.pending = reader.pending();
    return out;
}

// Decodes a payload by its kind and traps when the decoded value breaks a rule: a negative number
// in progress, a text that does not read back the same after being encoded again, or a failure
// with an empty message. A payload that does not decode passes.
void checkPayload(const WorkerFrames::Frame &frame)
{
    switch (frame.kind) {
    case WorkerFrames::Kind::Progress:
        if (const auto page = WorkerFrames::readProgress(frame.payload);
            page && (page->first < 0 || page->second < 0))
            __builtin_trap();
        break;
    case WorkerFrames::Kind::Text:
        if (const std::optional<DocumentText> text = WorkerFrames::readText(frame.payload)) {
            // What the app accepts survives being sent again.
            const QByteArray again = WorkerFrames::text(*text);
            // The bound is the whole encoded frame, so the size limit is never what rejects the
            // re-sent text.
            WorkerFrames::Reader reader(again.size());
            reader.append(again);
            const std::optional<WorkerFrames::Frame> back = reader.next();
            if (!back || WorkerFrames::readText(back->payload) != text)
                __builtin_trap();
        }
        break;
    case WorkerFrames::Kind::Failure:
        if (const auto failure = WorkerFrames::readFailure(frame.payload);
            failure && QString::fromUtf8(failure->what()).isEmpty())
            __builtin_trap();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    if (size == 0)
        return 0;
    // A step from 1 to 13: a first byte of 27 gives 27 % 13 = 1, a step of 2.
    const qsizetype chunk = 1 + data[0] % 13;
    const QByteArray bytes = bytesOf(data + 1, size - 1);
    // One piece holding the whole stream; qMax keeps the step at 1 for an empty stream.
    const Outcome whole = readAll(bytes, qMax<qsizetype>(bytes.size(), 1));
    const Outcome cut = readAll(bytes, chunk);
    if (whole.broken != cut.broken || whole.frames.size() != cut.frames.size())
        __builtin_trap();
    // Leftover bytes must match only while the stream is intact.
    if (!whole.broken && whole.pending != cut.pending)
        __builtin_trap();
    for (size_t i = 0; i < whole.frames.size(); ++i) {
        if (whole.frames[i].kind != cut.frames[i].kind || whole.frames[i].payload != cut.frames[i].payload)
            __builtin_trap();
        checkPayload(whole.frames[i]);
    }
    return 0;
}
