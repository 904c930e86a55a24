#pragma once
// A console over a kernel with an element store, and small ways to fill it.
#include "console/testing/console_test.h"
#include "kernel/elements/elemental.h"
#include "platform/geom/path_data.h"

#include <memory>
#include <string>
#include <vector>

namespace vantrel::console::fixtures {

class ElementFixture : public ConsoleFixture {
protected:
    using Lines = std::vector<std::string>;

    void SetUp() override {
        ConsoleFixture::SetUp();
        kernel->set_elements(store);
    }

    // The answers of one line, its echo dropped.
    Lines answers(const std::string& line) {
        Lines lines = run(line + "\n");
        if (!lines.empty())
            lines.erase(lines.begin());
        return lines;
    }

    elements::ElementPtr add_path(const std::string& data) {
        auto e = elements::Element::make(geom::parse_path(data));
        e->stroke = geom::Color::from_rgb(0, 0, 0);
        store->add_elem(e);
        return e;
    }
    elements::ElementPtr add_image(int width = 4, int height = 3) {
        elements::ImagePayload picture;
        picture.image = std::make_shared<const image::Image>(width, height, image::Mode::rgba);
        auto e = elements::Element::make(std::move(picture));
        store->add_elem(e);
        return e;
    }
    // The store's element at the index (every slot, in order).
    elements::ElementPtr element(std::size_t index) { return store->elems().at(index); }

    std::shared_ptr<elements::Elemental> store = std::make_shared<elements::Elemental>();
};

} // namespace vantrel::console::fixtures
