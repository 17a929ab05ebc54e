/*
 * Pins down when a NativeSignalStream delivers and when it must not. Packs are added and listeners
 * attached directly, with no bridge involved, and processEvents then runs the turns in which
 * delivery happens. A listener lasts as long as its subscription object, so the tests keep
 * subscriptions in named locals.
 */
#include "native_bridge/native_signal_stream.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Stream = bindings::NativeSignalStream<int>;

std::vector<int> values(const std::vector<bindings::NativeSignalPack<int>>& packs)
{
    std::vector<int> out;
    for (const auto& pack : packs)
        out.push_back(pack.message);
    return out;
}

TEST(NativeSignalStream, APackReachesItsListenersInALaterTurnInTheOrderAdded)
{
    Stream stream;
    std::vector<bindings::NativeSignalPack<int>> a;
    std::vector<bindings::NativeSignalPack<int>> b;
    auto first = stream.listen([&](const auto& pack) { a.push_back(pack); });
    auto second = stream.listen([&](const auto& pack) { b.push_back(pack); });
    stream.add({1});
    stream.add({2});
    EXPECT_TRUE(a.empty()) << "never inside add";
    support::processEvents();
    EXPECT_EQ(values(a), (std::vector<int>{1, 2}));
    EXPECT_EQ(values(b), (std::vector<int>{1, 2}));
}

TEST(NativeSignalStream, ACancelledListenerGetsNothingMoreEvenFromItsOwnDelivery)
{
    Stream stream;
    std::vector<bindings::NativeSignalPack<int>> kept;
    int selfCancelling = 0;
    // Declared before listen is called, so that the listener can reach its own subscription by
    // reference.
    bindings::NativeSignalSubscription once;
    once = stream.listen([&](const auto&) {
        ++selfCancelling;
        once.cancel();
    });
    auto other = stream.listen([&](const auto& pack) { kept.push_back(pack); });
    {
        // Destroyed at the end of this block, which cancels it. Otherwise kept would hold four
        // packs, 1 and 2 twice each, instead of two.
        auto dropped = stream.listen([&](const auto& pack) { kept.push_back(pack); });
    }
    stream.add({1});
    stream.add({2});
    support::processEvents();
    // Both packs were already added when the first delivery cancelled the listener, so a count of
    // 1 shows that pending packs are withheld too.
    EXPECT_EQ(selfCancelling, 1);
    EXPECT_EQ(values(kept), (std::vector<int>{1, 2}));
}

TEST(NativeSignalStream, ASubscriptionOrADeliveryOutlivingItsStreamIsHarmless)
{
    int received = 0;
    bindings::NativeSignalSubscription subscription;
    {
        Stream stream;
        subscription = stream.listen([&](const auto&) { ++received; });
        // Leaves a delivery pending when the stream is destroyed at the end of the block; the turn
        // below must drop it.
        stream.add({1});
    }
    support::processEvents();
    subscription.cancel();
    EXPECT_EQ(received, 0);
}

}  // namespace
