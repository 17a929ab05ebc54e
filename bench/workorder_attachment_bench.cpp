// A work-order attachment of 20 MiB (QUORVANE_ATTACHMENT_MIB to change it) read and
// encoded in pieces, then the create request's body written around its Base64 text:
// the road of a picked file to the bytes sent. "peak_per_file" is the growth of the
// process's resident high-water mark over the file's size (meaningful on a first,
// single run: --benchmark_repetitions=1 and a fresh process).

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
    const qint64 before = statusBytes("VmRSS:");
    for (auto _ : state) {
        client::EncodedFile encoded = client::encodeFileBase64(path, client::kWorkorderAttachmentMaxBytes);
        cloud::WorkorderCreateRequest request;
        request.workorderType = QStringLiteral("GENERAL");
        request.title = QStringLiteral("Deck camera clip");
        request.description = QStringLiteral("Recorded at the crest");
        request.attachment = cloud::WorkorderAttachmentRequest{QStringLiteral("clip.mp4"), std::move(encoded.base64)};
        request.refs.append({QStringLiteral("RELATED"), QStringLiteral("PROJECT"), QStringLiteral("p-1")});
        const QByteArray body = request.argumentsText();
        bodyBytes = body.size();
        benchmark::DoNotOptimize(body.constData());
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    state.counters["body_per_file"] = double(bodyBytes) / double(kFileBytes);
    state.counters["peak_per_file"] = double(statusBytes("VmHWM:") - before) / double(kFileBytes);
}
BENCHMARK(BM_WorkorderAttachmentEncodeAndBody)->Unit(benchmark::kMillisecond);

}  // namespace
