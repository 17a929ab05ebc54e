// A work-order attachment of 20 MiB (QUORVANE_ATTACHMENT_MIB to change it) read and
// encoded in pieces, then the create request's body read in the transport's pieces
// from around its Base64 text: the road of a picked file to the bytes sent, without
// the wire (workorder_upload/ has the wire). "peak_per_file" is the growth of the
// process's resident high-water mark over the file's size (meaningful on a first,
// single run: --benchmark_repetitions=1 and a fresh process).

#include "base/net/body_source.h"
#include "cloud/model/workorder_requests.h"
#include "view_models/workorder/workorder_attachment.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <fstream>
#include <string>

namespace {

// VmHWM or VmRSS of /proc/self/status, in bytes; 0 where there is none.
qint64 statusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::string(key).size() + 1)) * 1024;
    }
    return 0;
}

void BM_WorkorderAttachmentEncodeAndBody(benchmark::State& state)
{
    const int mib = qEnvironmentVariableIsSet("QUORVANE_ATTACHMENT_MIB")
                        ? qEnvironmentVariableIntValue("QUORVANE_ATTACHMENT_MIB")
                        : 20;
    const qint64 kFileBytes = qint64(mib) * 1024 * 1024;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the file");
            return;
        }
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char((i * 37 + 11) & 0xff);
        for (qint64 written = 0; written < kFileBytes; written += block.size())
            file.write(block);
    }
    qint64 bodyBytes = 0;
    // Taken at the first call only: glibc keeps freed blocks of this size resident for
    // the next calls (its mmap threshold grows), which would hide their peak.
    static const qint64 before = statusBytes("VmRSS:");
    for (auto _ : state) {
        client::EncodedFile encoded = client::encodeFileBase64(path, client::kWorkorderAttachmentMaxBytes);
        cloud::WorkorderCreateRequest request;
        request.workorderType = QStringLiteral("GENERAL");
        request.title = QStringLiteral("Deck camera clip");
        request.description = QStringLiteral("Recorded at the crest");
        request.attachment = cloud::WorkorderAttachmentRequest{QStringLiteral("clip.mp4"), std::move(encoded.base64)};
        request.refs.append({QStringLiteral("RELATED"), QStringLiteral("PROJECT"), QStringLiteral("p-1")});
        const std::unique_ptr<QIODevice> body = client::piecesSource(request.argumentsPieces())();
        char chunk[32 * 1024];  // what Qt asks for at a time
        bodyBytes = 0;
        for (qint64 n; (n = body->read(chunk, sizeof chunk)) > 0;)
            bodyBytes += n;
        benchmark::DoNotOptimize(chunk[0]);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    state.counters["body_per_file"] = double(bodyBytes) / double(kFileBytes);
    state.counters["peak_per_file"] = double(statusBytes("VmHWM:") - before) / double(kFileBytes);
}
BENCHMARK(BM_WorkorderAttachmentEncodeAndBody)->Unit(benchmark::kMillisecond);

}  // namespace
