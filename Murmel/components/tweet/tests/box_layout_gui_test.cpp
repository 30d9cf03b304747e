// Rows and columns placed without boxes of their own land every widget where nested Gtk::Boxes put it: a
// card's header and row of actions built both ways, at widths with room to spare, squeezed below the
// natural widths and below the least, left to right and right to left.

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <memory>
#include <vector>

#include "murmel/testing/gtk_test.h"
#include "murmel/testing/main_loop.h"
#include "murmel/tweet/box_layout.h"

namespace murmel::tweet {
namespace {

namespace gtk = testing::gtk;

// The widgets of a card: a retweeter's icon and line, a picture, a name, a handle that wraps (so that
// heights follow widths), a button at the top right, and actions of unlike sizes in a row that shares its
// width equally.
struct Leaves {
  // The pointers own nothing: each widget is managed and belongs to the container it is later
  // placed in. makeLeaves fills the struct by position, so the order here must match its return
  // statement.
  Gtk::Widget *icon, *retweeter, *avatar, *name, *handle, *more, *reply, *like, *share;
  // Same order as the fields, so one index names the same role in two sets of leaves; index 5 in a
  // failure message is `more`.
  [[nodiscard]] std::vector<Gtk::Widget*> all() const {
    return {icon, retweeter, avatar, name, handle, more, reply, like, share};
  }
};

// A drawing area asks for no room of its own, so the size request sets its least and natural size
// alike. `valign` decides whether it fills a taller row or keeps its height within it.
Gtk::Widget* fixed(int width, int height, Gtk::Align valign) {
  auto* w = Gtk::make_managed<Gtk::DrawingArea>();
  w->set_size_request(width, height);
  w->set_valign(valign);
  return w;
}

// Called once for each layout under test, since a widget can have just one parent. The ellipsized
// and wrapping labels can shrink below their natural widths, which gives the squeezed widths
// something to act on.
Leaves makeLeaves() {
  auto* retweeter = Gtk::make_managed<Gtk::Label>("Somebody with a long name Retweeted");
  retweeter->set_ellipsize(Pango::ELLIPSIZE_END);
  retweeter->set_xalign(0);
  auto* name = Gtk::make_managed<Gtk::Label>("A name of some length");
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  auto* handle = Gtk::make_managed<Gtk::Label>("@handle · 3 hours ago, a line that wraps when it is narrow");
  handle->set_line_wrap(true);
  handle->set_xalign(0);
  auto* more = fixed(40, 30, Gtk::ALIGN_START);
  // Margins count towards the room a widget asks for: this 40 by 30 button takes 44 by 38 in its
  // row.
  more->set_margin_top(8);
  more->set_margin_end(4);
  return {fixed(40, 14, Gtk::ALIGN_FILL), retweeter, fixed(40, 40, Gtk::ALIGN_CENTER), name, handle, more,
          fixed(30, 20, Gtk::ALIGN_FILL), fixed(53, 24, Gtk::ALIGN_FILL), fixed(20, 18, Gtk::ALIGN_CENTER)};
}

// Builds the reference out of real boxes. Each spacing, margin, alignment and expand flag here has
// its counterpart in laidOut, so a change to one must be made in the other too.
Gtk::Widget* boxes(const Leaves& l) {
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  line->pack_start(*l.icon, Gtk::PACK_SHRINK);
  line->pack_start(*l.retweeter, Gtk::PACK_EXPAND_WIDGET);
  line->set_margin_bottom(8);
  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  names->set_valign(Gtk::ALIGN_CENTER);
  names->pack_start(*l.name, Gtk::PACK_SHRINK);
  names->pack_start(*l.handle, Gtk::PACK_SHRINK);
  auto* author = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  author->pack_start(*l.avatar, Gtk::PACK_SHRINK);
  author->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  column->set_margin_start(16);
  column->set_margin_top(16);
  column->set_margin_bottom(8);
  column->pack_start(*line, Gtk::PACK_SHRINK);
  column->pack_start(*author, Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  row->pack_start(*l.more, Gtk::PACK_SHRINK);
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  // Every cell is as wide as the widest action: 3 × 53 = 159, and 175 with the 8 at either end.
  actions->set_homogeneous(true);
  actions->set_margin_start(8);
  actions->set_margin_end(8);
  actions->set_margin_bottom(4);
  for (Gtk::Widget* a : {l.reply, l.like, l.share}) actions->pack_start(*a, Gtk::PACK_EXPAND_WIDGET);
  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  body->pack_start(*row, Gtk::PACK_SHRINK);
  body->pack_start(*actions, Gtk::PACK_SHRINK);
  return body;
}

// The same card, where names, column, row and actions are BoxLayout values moved into their
// parents instead of widgets. Just the retweeter's line and the author's row stay widgets inside
// the body.
Gtk::Widget* laidOut(const Leaves& l) {
  auto* body = Gtk::make_managed<LaidOut<Gtk::Container>>();
  auto* retweeter = Gtk::make_managed<LaidOut<Gtk::EventBox>>();
  retweeter->setLayout(std::move(BoxLayout(Gtk::ORIENTATION_HORIZONTAL, 8)
                                     .marginBottom(8)
                                     .add(*l.icon)
                                     .add(*l.retweeter, true)));
  auto* author = Gtk::make_managed<LaidOut<Gtk::EventBox>>();
  BoxLayout names(Gtk::ORIENTATION_VERTICAL, 2);
  names.valign(Gtk::ALIGN_CENTER).add(*l.name).add(*l.handle);
  author->setLayout(std::move(BoxLayout(Gtk::ORIENTATION_HORIZONTAL, 12).add(*l.avatar).add(std::move(names), true)));
  BoxLayout column(Gtk::ORIENTATION_VERTICAL, 0);
  // Margins go start, end, top, bottom, matching the 16, 16 and 8 set on the column in boxes.
  column.margins(16, 0, 16, 8).add(*retweeter).add(*author);
  BoxLayout row(Gtk::ORIENTATION_HORIZONTAL, 0);
  // The `true` stands for PACK_EXPAND_WIDGET: the column takes the spare width and `more` keeps to
  // its own.
  row.add(std::move(column), true).add(*l.more);
  BoxLayout actions(Gtk::ORIENTATION_HORIZONTAL, 0);
  actions.homogeneous(true).margins(8, 8, 0, 4);
  for (Gtk::Widget* a : {l.reply, l.like, l.share}) actions.add(*a, true);
  body->setLayout(std::move(BoxLayout(Gtk::ORIENTATION_VERTICAL, 0).add(std::move(row)).add(std::move(actions))));
  return body;
}

class BoxLayoutTest : public ::testing::TestWithParam<Gtk::TextDirection> {
 protected:
  static void SetUpTestSuite() { gtk::initToolkit(); }
  // The default direction is shared by the whole process, so it is put back even when a test
  // fails, or later tests would run right to left.
  void TearDown() override { Gtk::Widget::set_default_direction(Gtk::TEXT_DIR_LTR); }
};

TEST_P(BoxLayoutTest, PlacesEveryWidgetWhereNestedBoxesDo) {
  Gtk::Widget::set_default_direction(GetParam());
  Gtk::Window window;
  Gtk::Box both(Gtk::ORIENTATION_VERTICAL, 0);
  const Leaves inBoxes = makeLeaves(), flat = makeLeaves();
  Gtk::Widget* reference = boxes(inBoxes);
  Gtk::Widget* tested = laidOut(flat);
  both.pack_start(*reference, Gtk::PACK_SHRINK);
  both.pack_start(*tested, Gtk::PACK_SHRINK);
  window.add(both);
  window.show_all();
  testing::runUntilIdle();

  // These hold widths first. The list of widths below is worked out once from them, so a least of
  // 100 and a natural of 300 would give 420, 200, 130 and 80.
  int refMin = 0, refNat = 0, min = 0, nat = 0;
  reference->get_preferred_width(refMin, refNat);
  tested->get_preferred_width(min, nat);
  EXPECT_EQ(min, refMin);
  EXPECT_EQ(nat, refNat);
  // Room to spare, a squeeze between the least and the natural widths, and less than the least.
  for (const int width : {refNat + 120, (refMin + refNat) / 2, refMin + 30, refMin - 20}) {
    SCOPED_TRACE(width);
    // From here refMin and refNat hold heights for this width. The widths being looped over are
    // already fixed, and the heights tried below come from the new refNat.
    reference->get_preferred_height_for_width(width, refMin, refNat);
    tested->get_preferred_height_for_width(width, min, nat);
    EXPECT_EQ(min, refMin);
    EXPECT_EQ(nat, refNat);
    // Taller than needed too: the picture and the names keep to the middle of the author's row.
    for (const int height : {refNat, refNat + 25}) {
      // Both get the same origin and size by hand, so their children's positions can be compared
      // directly. The main loop must not run before they are read, or the enclosing box could
      // allocate them again.
      reference->size_allocate(Gtk::Allocation(0, 0, width, height));
      tested->size_allocate(Gtk::Allocation(0, 0, width, height));
      const auto expected = inBoxes.all(), placed = flat.all();
      for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "widget " << i << " in a row " << height << " high");
        const Gtk::Allocation e = expected[i]->get_allocation(), a = placed[i]->get_allocation();
        EXPECT_EQ(a.get_x(), e.get_x());
        EXPECT_EQ(a.get_y(), e.get_y());
        EXPECT_EQ(a.get_width(), e.get_width());
        EXPECT_EQ(a.get_height(), e.get_height());
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, BoxLayoutTest, ::testing::Values(Gtk::TEXT_DIR_LTR, Gtk::TEXT_DIR_RTL));

TEST(BoxLayoutWidget, ChildrenDestroyedLeaveTheLayoutAndTheRestStaysPlaced) {
  gtk::initToolkit();
  Gtk::Window window;
  auto* row = Gtk::make_managed<LaidOut<Gtk::Container>>();
  auto* first = Gtk::make_managed<Gtk::Label>("first");
  auto* second = Gtk::make_managed<Gtk::Label>("second");
  // Handing over the layout is also what makes the labels children of the row; nothing else adds
  // them.
  row->setLayout(std::move(BoxLayout(Gtk::ORIENTATION_HORIZONTAL, 4).add(*first).add(*second)));
  window.add(*row);
  window.show_all();
  testing::runUntilIdle();
  EXPECT_EQ(row->get_children().size(), 2u);
  const int before = second->get_allocation().get_x();
  // Destroying a managed widget takes it out of its parent, and the layout must drop its entry as
  // well.
  delete first;
  // The new layout comes with a later frame, so positions read before this would be the old ones.
  gtk::waitForPaint(window);
  ASSERT_EQ(row->get_children().size(), 1u);
  // The second label stood after the first one's width and the spacing of 4, and now moves left
  // into that room. This holds for a left to right row, which relies on the direction being
  // restored by the tests above.
  EXPECT_LT(second->get_allocation().get_x(), before);
}

}  // namespace
}  // namespace murmel::tweet
