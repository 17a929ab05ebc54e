// A work-order attachment of 20 MiB read and encoded in pieces, then the create
// request's body written around its Base64 text: the road of a picked file to the
// bytes sent. The counters give the bytes held at the end beside the file's size.

#include "cloud/model/workorder_requests.h"
#include "view_models/workorder/workorder_attachment.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr qint64 kFileBytes = 20 * 1024 * 1024;

void BM_WorkorderAttachmentEncodeAndBody(benchmark::State& state)
{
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
}
BENCHMARK(BM_WorkorderAttachmentEncodeAndBody)->Unit(benchmark::kMillisecond);

}  // namespace
