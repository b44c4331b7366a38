// The window's holds: a load that falls due while an event holds the pages waits for the last
// hold to go, then runs on a later turn of the event loop, unless its owner has gone; the
// waiting work may drop the window (the last owner of the holds) and the rest still runs.
// tools/fuzz.sh runs these tests again under AddressSanitizer, which sees a use after free
// that a plain build may survive.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "viewer/event_holds.h"

namespace {

using viewer::EventHolds;

TEST(EventHolds, WorkRunsAtOnceWhenFreeAndWaitsForTheLastHoldOtherwise) {
    auto holds = std::make_shared<EventHolds>();
    QObject owner;
    std::string ran;
    holds->RunWhenFree(&owner, [&] { ran += holds->Held() ? "a" : "?"; });
    EXPECT_EQ(ran, "a");  // at once, under a hold of its own

    std::optional<EventHolds::Hold> outer(holds->Take());
    std::optional<EventHolds::Hold> inner(holds->Take());
    holds->RunWhenFree(&owner, [&] { ran += "b"; });
    holds->RunWhenFree(&owner, [&] { ran += "c"; });
    inner.reset();
    outer.reset();
    EXPECT_EQ(ran, "a");  // not while the event that held the pages returns
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, "abc");
    EXPECT_FALSE(holds->Held());
}

TEST(EventHolds, WorkWhoseOwnerHasGoneDoesNotRun) {
    auto holds = std::make_shared<EventHolds>();
    auto owner = std::make_unique<QObject>();
    bool ran = false;
    std::optional<EventHolds::Hold> hold(holds->Take());
    holds->RunWhenFree(owner.get(), [&] { ran = true; });
    owner.reset();
    hold.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(EventHolds, WaitingWorkThatDropsTheWindowLetsTheRestRun) {
    auto holds = std::make_shared<EventHolds>();  // the window, its last owner
    QObject owner;
    std::string ran;
    std::optional<EventHolds::Hold> hold(holds->Take());
    holds->RunWhenFree(&owner, [&] {
        ran += "a";
        holds.reset();  // a refresh that closes the window
    });
    holds->RunWhenFree(&owner, [&] { ran += "b"; });
    hold.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, "ab");
    EXPECT_EQ(holds, nullptr);
}

}  // namespace
