// The model lock under load: one thread edits the design the way console loops and the GUI
// do, another plays the spooled live operations the way a device's interpreter does. Run it
// under ThreadSanitizer (-DVANTREL_SANITIZE=thread).
#include "planning/plot_objects.h"
#include "kernel/elements/startup_support.h"
#include "kernel/elements/test_support.h"
#include "kernel/spooler.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace vantrel::elements {
namespace {

using testing::StoreTest;

TEST_F(StoreTest, EditingTheStoreWhileASpooledOperationStreams) {
    // load_default runs before the test's own picture, path and raster are added, so the store
    // starts each run from its default state.
    store->load_default();
    auto raster = LaserOperation::make({{"operation", Value("Raster")}});
    auto picture =
        Element::make(ImagePayload{std::make_shared<image::Image>(16, 8, image::Mode::grey), {}});
    store->add_elem(picture);
    add_path_element(*store, "M0,0 L100,0 L100,100 Z M200,0 L300,0");
    store->classify(store->elems());
    // The raster holds the picture element itself as its child, so the payload replacements below
    // reach what the device thread generates.
    raster->children = {picture};
    store->add_op(raster);

    Spooler spooler;
    std::atomic<bool> done{false};
    std::atomic<long> plotted{0};

    // The device thread refills the spooler only when it is empty. It holds the model lock just
    // while it reads the operation slots; generating and reading the streams happen without the
    // lock held by this thread.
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
            // Every plotted segment and raster point is counted, so the final check shows that at
            // least one stream produced output while the edits ran.
            while (auto command = stream->next()) {
                if (command->code == COMMAND_PLOT)
                    plotted += command->args[0].object_as<planning::PlotPath>()->path().size();
                if (command->code == COMMAND_RASTER) {
                    auto points = command->args[0].object_as<planning::PlotRaster>()->plotter().plot();
                    while (points.next())
                        ++plotted;
                }
            }
        }
    });

    // Store calls such as add, classify, move and transform take the lock themselves. The block
    // below writes fields directly and so holds it explicitly.
    for (int round = 0; round < 300; ++round) {
        auto e = add_path_element(*store, "M0,0 L50,50 M60,60 L70,70");
        store->classify({e});
        store->set_selected(std::vector<ElementPtr>{e});
        store->move_selected(1, 2);
        transform_elements(*store, geom::Matrix::scaling(1.001, 1.001));
        {
            auto lock = lock_model();
            std::get<geom::Path>(e->payload).line_to({double(round), double(round)});
            store->altered(e);
            picture->payload = ImagePayload{
                std::make_shared<image::Image>(8 + round % 8, 8, image::Mode::grey), {}};
            raster->speed = 10 + round;
        }
        // Every third round removes the new element, and rounds 0, 50, 100 and so on reload the
        // defaults, so streams also see elements vanish while they run.
        if (round % 3 == 0)
            store->remove_elements({e});
        if (round % 50 == 0)
            store->load_default();
    }
    // done is set only after all 300 rounds. The device thread exits at its next loop check, after
    // any stream it is reading runs out.
    done = true;
    device.join();
    EXPECT_GT(plotted.load(), 0);
}

} // namespace
} // namespace vantrel::elements
