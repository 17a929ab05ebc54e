// What the office lists cost, offscreen: a PagedListView holding 5,000 rows takes a
// page of 20 more and repaints its viewport, scrolled to the end as a user who asked
// for the page is. Target: 8 ms for the append and the repaint together.
//
//   quorvane_paged_list_bench            full size; run a release build
//   quorvane_paged_list_bench --short    a small list and a few iterations: proves it runs

#include "ui/components/paged_list_view.h"
#include "view_models/office/paging_controller.h"

#include "bench_args.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>

namespace {

struct Row {
    QString title;
    QString detail;
};

constexpr int kPageSize = 20;

QList<Row> page(int key)
{
    QList<Row> rows;
    for (int i = 0; i < kPageSize; ++i) {
        const int n = key * kPageSize + i;
        rows.append({QStringLiteral("Alarm %1: displacement over limit").arg(n),
                     QStringLiteral("WY%1 · target T%2").arg(n % 97, 4, 10, QLatin1Char('0')).arg(n % 12)});
    }
    return rows;
}

// The list's rows as pages of 20 under keys 0, 1, …
void fill(client::PagingController<Row>& paging, int rows)
{
    QList<QList<Row>> pages;
    QList<int> keys;
    for (int key = 0; key * kPageSize < rows; ++key) {
        pages.append(page(key));
        keys.append(key);
    }
    paging.replacePages(std::move(pages), std::move(keys));
}

int gRows = 5000;

void BM_PagedListAppendAndRepaint(benchmark::State& state)
{
    client::PagingController<Row> paging([](int key) -> QCoro::Task<QList<Row>> {
        QList<Row> rows = page(key);
        co_return rows;
    });
    auto* model = new client::PagedItemsModel<Row>(paging, [](const Row& row, int role) -> QVariant {
        return role == Qt::DisplayRole ? QVariant(row.title + QLatin1Char('\n') + row.detail) : QVariant();
    });
    client::PagedListView view(paging, model, {QStringLiteral("failed"), QStringLiteral("empty"), {}}, nullptr);
    model->setParent(&view);
    view.resize(760, 900);
    view.show();
    fill(paging, gRows);
    QCoreApplication::processEvents();

    for (auto _ : state) {
        state.PauseTiming();
        if (paging.itemCount() >= gRows + 50 * kPageSize) {
            fill(paging, gRows);
            QCoreApplication::processEvents();
        }
        view.list()->verticalScrollBar()->setValue(view.list()->verticalScrollBar()->maximum());
        state.ResumeTiming();

        paging.requestNextPage();
        view.list()->viewport()->repaint();
    }
    state.counters["rows"] = paging.itemCount();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (bench::initializeBenchmark(argc, argv))
        gRows = 200;
    benchmark::RegisterBenchmark("PagedList/append20AndRepaint/5000", BM_PagedListAppendAndRepaint)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
