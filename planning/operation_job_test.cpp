// The model lock under load: one thread edits the design the way console loops and the GUI
// do, another plays the spooled live operations the way a device's interpreter does. Run it
// under ThreadSanitizer (-DVANTREL_SANITIZE=thread).
#include "kernel/elements/startup_support.h"
#include "kernel/elements/testing/store_test.h"
#include "kernel/spooler.h"
#include "planning/operation_job.h"
#include "planning/plot_objects.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace vantrel::planning {
namespace {

using namespace vantrel::elements;
using elements::testing::StoreTest;

// Drains the stream into `keep` before taking any pointers. The PlotPath pointers point into the
// kept commands, so the caller's vector must outlive them.
std::vector<const PlotPath*> plots_of(CommandStream& stream, std::vector<Command>& keep) {
    std::vector<const PlotPath*> out;
    while (auto command = stream.next())
        keep.push_back(std::move(*command));
    for (const auto& command : keep)
        if (command.code == COMMAND_PLOT)
            out.push_back(command.args.at(0).object_as<PlotPath>().get());
    return out;
}

// Only the kind and raster_step are set here. The other values are what a new Raster operation
// shows by default.
TEST(OperationJobColumns, ShowTheOperationsFields) {
    auto op = LaserOperation::make({{"operation", Value("Raster")}, {"raster_step", Value(3)}});
    OperationJob job(op);
    EXPECT_EQ(job.kind(), SpoolJob::Kind::Generating);
    EXPECT_EQ(job.operation_kind(), "Raster");
    EXPECT_EQ(job.raster_step(), 3);
    EXPECT_EQ(job.overscan(), "20");
    EXPECT_EQ(job.status_text(), "Queued");
    EXPECT_EQ(job.job_name(), "Raster3 20mm/s =T2B 1000ppi ±20");
}

// The design's box is taken when the job starts, not when it is spooled, and travels with
// every plot, so a device places its origin without reaching back into the store.
TEST_F(StoreTest, TheJobTakesTheDesignsBoundsWhenItStarts) {
    auto op = LaserOperation::make({{"operation", Value("Cut")}});
    op->children = {square(100, 200, 50)};
    op->children[0]->stroke = elements::testing::red;
    // Spooled before the store holds anything, so bounds taken at spooling time would be empty.
    auto job = std::dynamic_pointer_cast<GeneratingJob>(spool_job(op, store));
    store->add_elem(square(100, 200, 50));
    store->add_elem(square(1000, 2000, 10));
    std::vector<Command> commands;
    auto stream = job->generate(true, 0);
    store->add_elem(square(-500, -500, 10));
    auto plots = plots_of(*stream, commands);
    ASSERT_EQ(plots.size(), 1u);
    // The squares added before generate span 100–150 by 200–250 and 1000–1010 by 2000–2010, a
    // union of 100, 200, 1010, 2010. The square added after generate is not in it, nor is the
    // operation's own child, which the store does not hold.
    EXPECT_EQ(plots[0]->design_bounds(), geom::BBox(100, 200, 1010, 2010));
}

TEST_F(StoreTest, AnEmptyDesignOrNoStoreGivesNoBounds) {
    auto op = LaserOperation::make({{"operation", Value("Cut")}});
    op->children = {square(0, 0, 10)};
    op->children[0]->stroke = elements::testing::red;
    // Both runs give no bounds: the empty store gives no parts, and the job without a store takes
    // no snapshot.
    for (auto job : {spool_job(op, store), spool_job(op)}) {
        std::vector<Command> commands;
        auto stream = std::dynamic_pointer_cast<GeneratingJob>(job)->generate(true, 0);
        auto plots = plots_of(*stream, commands);
        ASSERT_EQ(plots.size(), 1u);
        EXPECT_FALSE(plots[0]->design_bounds());
    }
}

TEST_F(StoreTest, EditingTheStoreWhileASpooledOperationStreams) {
    store->load_default();
    auto raster = LaserOperation::make({{"operation", Value("Raster")}});
    auto picture =
        Element::make(ImagePayload{std::make_shared<image::Image>(16, 8, image::Mode::grey), {}});
    store->add_elem(picture);
    add_path_element(*store, "M0,0 L100,0 L100,100 Z M200,0 L300,0");
    store->classify(store->elems());
    raster->children = {picture};
    store->add_op(raster);

    Spooler spooler;
    std::atomic<bool> done{false};
    std::atomic<long> plotted{0};

    // Acts as the device. Whenever the spooler is empty it refills it under the lock with every
    // live operation, then pops a job and plays its stream to the end, counting plotted points and
    // raster points.
    std::thread device([&] {
        while (!done.load()) {
            if (spooler.empty()) {
                auto lock = lock_model();
                for (const auto& op : store->operation_slots())
                    if (op)
                        spooler.job(spool_job(op));
            }
            auto job = std::dynamic_pointer_cast<GeneratingJob>(spooler.try_pop());
            if (!job)
                continue;
            auto stream = job->generate(true, 0);
            while (auto command = stream->next()) {
                if (command->code == COMMAND_PLOT)
                    plotted += command->args[0].object_as<PlotPath>()->path().size();
                if (command->code == COMMAND_RASTER) {
                    auto points = command->args[0].object_as<PlotRaster>()->plotter().plot();
                    while (points.next())
                        ++plotted;
                }
            }
        }
    });

    // Acts as the editor, 300 rounds. Each round adds, classifies, selects, moves and scales a
    // path, edits the payloads and speed in place, removes the path every third round and reloads
    // the default design every fiftieth.
    for (int round = 0; round < 300; ++round) {
        auto e = add_path_element(*store, "M0,0 L50,50 M60,60 L70,70");
        store->classify({e});
        store->set_selected(std::vector<ElementPtr>{e});
        store->move_selected(1, 2);
        transform_elements(*store, geom::Matrix::scaling(1.001, 1.001));
        {
            // These fields are written directly while the device thread may be reading them, so
            // the writes happen only under the model lock.
            auto lock = lock_model();
            std::get<geom::Path>(e->payload).line_to({double(round), double(round)});
            store->altered(e);
            picture->payload = ImagePayload{
                std::make_shared<image::Image>(8 + round % 8, 8, image::Mode::grey), {}};
            raster->speed = 10 + round;
        }
        if (round % 3 == 0)
            store->remove_elements({e});
        if (round % 50 == 0)
            store->load_default();
    }
    done = true;
    device.join();
    // Only checks that the device produced output; the races are left for ThreadSanitizer to find.
    EXPECT_GT(plotted.load(), 0);
}

} // namespace
} // namespace vantrel::planning
