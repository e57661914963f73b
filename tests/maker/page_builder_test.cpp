// The page built from markup events: what becomes a drawing operation, how values are found
// (attributes, property elements, resources local and remote), and which faults fail the page.
#include <gtest/gtest.h>

#include "markup_events.h"
#include "page_builder.h"

namespace kx::maker {
namespace {

using test::FeedMarkup;
using test::Page;

// 96 dpi, media the size of the page: page units are pixels.
PageDevice Device() {
  PageDevice d;
  d.set = true;
  d.mediaWidth = d.mediaHeight = 25400;
  d.resolutionX = d.resolutionY = 96;
  return d;
}

// Records a failure unless the list holds exactly one operation, then returns the first.
const DrawOp& OnlyPath(const PageBuilder& b) {
  EXPECT_EQ(b.list().ops.size(), 1u);
  return b.list().ops.front();
}

TEST(PageBuilder, PathBecomesOneOperationInDeviceSpace) {
  PageBuilder b(Device());
  // The canvas doubles and moves right by 10, so the path's corner 10,10 lands at x 2 × 10 + 10 =
  // 30 and y 20.
  ASSERT_TRUE(FeedMarkup(b, Page("<Canvas RenderTransform=\"2,0,0,2,10,0\">"
                                 "<Path Data=\"M 0,0 L 10,0 L 10,10 Z\" Fill=\"#FF00FF00\"/>"
                                 "</Canvas>")));
  // The whole page, root end included, has been fed, so the builder reports it complete.
  EXPECT_TRUE(b.complete());
  const DrawOp& op = OnlyPath(b);
  EXPECT_EQ(op.type, DrawOp::Type::kPath);
  EXPECT_EQ(op.ctm.Apply(Point{10, 10}).x, 30);
  // #FF00FF00 gives a full green component, read here as 1.
  EXPECT_EQ(op.fill->color().g, 1);
  // The device box holds the drawing with a pixel to spare, inside the page.
  EXPECT_EQ(op.box.x0, 9);
  // The drawing spans x 10 to 30 and y 0 to 20; a pixel to each side gives 9, 31 and 21, but the
  // top stays at 0, the page's edge.
  EXPECT_EQ(op.box.y0, 0);
  EXPECT_EQ(op.box.x1, 31);
  EXPECT_EQ(op.box.y1, 21);
}

TEST(PageBuilder, PropertyElementsAndResourcesGiveTheSameValues) {
  PageBuilder b(Device());
  const std::string resources =
      "<FixedPage.Resources><ResourceDictionary>"
      "<SolidColorBrush x:Key=\"red\" Color=\"#FFFF0000\"/>"
      "<PathGeometry x:Key=\"box\" Figures=\"M 0,0 L 5,0 L 5,5 Z\"/>"
      "<MatrixTransform x:Key=\"move\" Matrix=\"1,0,0,1,20,0\"/>"
      "</ResourceDictionary>"
      // A remote dictionary's content arrives as one more dictionary in the same place.
      "<ResourceDictionary Source=\"/remote.dict\"/>"
      "<ResourceDictionary><SolidColorBrush x:Key=\"blue\" "
      "Color=\"#FF0000FF\"/></ResourceDictionary>"
      "</FixedPage.Resources>";
  // The first path takes all three values from the page's dictionary. The second takes its fill
  // from the dictionary after the remote one and its transform and geometry from property
  // elements. The third uses its canvas's own dictionary, which defines red again as green.
  ASSERT_TRUE(FeedMarkup(
      b, Page(resources +
              "<Path Data=\"{StaticResource box}\" Fill=\"{StaticResource red}\""
              " RenderTransform=\"{StaticResource move}\"/>"
              "<Path Fill=\"{StaticResource blue}\"><Path.RenderTransform>"
              "<MatrixTransform Matrix=\"1,0,0,1,40,0\"/></Path.RenderTransform>"
              "<Path.Data><PathGeometry><PathFigure StartPoint=\"0,0\" IsClosed=\"true\">"
              "<PolyLineSegment Points=\"5,0 5,5\"/></PathFigure></PathGeometry></Path.Data>"
              "</Path>"
              "<Canvas><Canvas.Resources><ResourceDictionary>"
              "<SolidColorBrush x:Key=\"red\" Color=\"#FF00FF00\"/>"
              "</ResourceDictionary></Canvas.Resources>"
              "<Path Data=\"M 60,0 L 65,0 L 65,5 Z\" Fill=\"{StaticResource red}\"/></Canvas>")));
  const auto& ops = b.list().ops;
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].fill->color().r, 1);
  // The move resource's Matrix translates by 20.
  EXPECT_EQ(ops[0].ctm.dx, 20);
  // M 0,0 L 5,0 L 5,5 Z gives three points.
  EXPECT_EQ(ops[0].geometry->points.size(), 3u);
  EXPECT_EQ(ops[1].fill->color().b, 1);
  EXPECT_EQ(ops[1].ctm.dx, 40);
  EXPECT_EQ(ops[1].geometry->ops.size(), 4u);  // move, two lines, close
  EXPECT_EQ(ops[2].fill->color().g, 1);        // the inner dictionary wins
}

TEST(PageBuilder, CanvasGroupsOnlyWhenTheyClipFadeOrMask) {
  PageBuilder b(Device());
  ASSERT_TRUE(
      FeedMarkup(b, Page("<Canvas><Path Data=\"M 0,0 L 5,5 L 0,5 Z\" Fill=\"#FF000000\"/></Canvas>"
                         "<Canvas Opacity=\"0.5\" Clip=\"M 0,0 L 50,0 L 50,50 Z\">"
                         "<Path Data=\"M 0,0 L 10,10 L 0,10 Z\" Fill=\"#FF000000\"/></Canvas>"
                         "<Canvas Opacity=\"0.5\"/>"
                         "<Canvas Opacity=\"0\"><Path Data=\"M 0,0 L 5,5 L 0,5 Z\" "
                         "Fill=\"#FF000000\"/></Canvas>")));
  const auto& ops = b.list().ops;
  // The plain canvas adds just its path. The clipped, half-faded canvas wraps its path in a begin
  // and end pair. The empty canvas and the one with Opacity 0 add nothing.
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].type, DrawOp::Type::kPath);
  EXPECT_EQ(ops[1].type, DrawOp::Type::kBeginGroup);
  // end holds the index of the matching kEndGroup.
  EXPECT_EQ(ops[1].end, 3u);
  EXPECT_EQ(ops[1].opacity, 0.5);
  EXPECT_TRUE(ops[1].clip);
  EXPECT_EQ(ops[3].type, DrawOp::Type::kEndGroup);
}

TEST(PageBuilder, SkipsWhatIsNotDrawnYetOrNotDrawnAtAll) {
  PageBuilder b(Device());
  ASSERT_TRUE(FeedMarkup(
      b, Page("<Glyphs FontUri=\"/f.ttf\" FontRenderingEmSize=\"12\" OriginX=\"0\" OriginY=\"10\""
              " UnicodeString=\"Hi\" Fill=\"#FF000000\"/>"
              "<Path Data=\"M 0,0 L 5,5 Z\"><Path.Fill><ImageBrush ImageSource=\"/i.png\""
              " Viewbox=\"0,0,1,1\" Viewport=\"0,0,1,1\"/></Path.Fill></Path>"
              "<Path Data=\"M 0,0 L 5,5 Z\"/>"                                   // no brush
              "<Path Data=\"M 200,200 L 300,300 L 200,300 Z\" Fill=\"#F000\"/>"  // off the page
              "<Canvas><Canvas.Resources><ResourceDictionary>"
              "<Path x:Key=\"visual\" Data=\"M 0,0 L 5,5 Z\" Fill=\"#F000\"/>"
              "</ResourceDictionary></Canvas.Resources></Canvas>"
              "<mc:AlternateContent "
              "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
              "<mc:Choice Requires=\"v2\"><Path Data=\"M 0,0 L 1,1 L 0,1 Z\" "
              "Fill=\"#F000\"/></mc:Choice>"
              "<mc:Fallback><Path Data=\"M 0,0 L 2,2 L 0,2 Z\" Fill=\"#F00F\"/></mc:Fallback>"
              "</mc:AlternateContent>")));
  // Left out are the glyphs, the image-filled path, the path with no brush, the one wholly off the
  // 96-unit page, the path kept as a resource, and the Choice requiring v2.
  const DrawOp& op = OnlyPath(b);
  EXPECT_EQ(op.fill->color().b, 1);  // only the fallback's path
}

TEST(PageBuilder, ImageMasksAreLeftOutNotTheirContent) {
  PageBuilder b(Device());
  ASSERT_TRUE(FeedMarkup(
      b, Page("<Path Data=\"M 0,0 L 5,5 L 0,5 Z\" Fill=\"#FF000000\"><Path.OpacityMask>"
              "<ImageBrush ImageSource=\"/m.png\" Viewbox=\"0,0,1,1\" Viewport=\"0,0,1,1\"/>"
              "</Path.OpacityMask></Path>"
              "<Path Data=\"M 0,0 L 5,5 L 0,5 Z\" Fill=\"#FF000000\"><Path.OpacityMask>"
              "<SolidColorBrush Color=\"#00000000\"/></Path.OpacityMask></Path>")));
  const DrawOp& op = OnlyPath(b);  // the transparent mask hides the second path
  // The first path stays without its image mask; the second's fully transparent mask removes that
  // path entirely.
  EXPECT_FALSE(op.mask);
}

TEST(PageBuilder, StructuralFaultsFailThePage) {
  const char* pages[] = {
      "<Canvas/>",                                                  // no FixedPage root
      "<FixedPage Width=\"96\"/>",                                  // no height
      "<FixedPage Width=\"-5\" Height=\"96\"><Path/></FixedPage>",  // no usable width
      "<FixedPage Width=\"x\" Height=\"96\"/>",
  };
  // Each of these pages fails and leaves a message in error().
  for (const char* page : pages) {
    PageBuilder b(Device());
    EXPECT_FALSE(FeedMarkup(b, page)) << page;
    EXPECT_FALSE(b.error().empty()) << page;
  }
  // Events fed straight to the builder: the end of a Path while a Canvas is open is refused, and
  // every event after that is refused too.
  PageBuilder mismatched(Device());
  ASSERT_TRUE(mismatched.StartElement("FixedPage"));
  ASSERT_TRUE(mismatched.Attribute("Width", "10") && mismatched.Attribute("Height", "10"));
  ASSERT_TRUE(mismatched.StartElement("Canvas"));
  EXPECT_FALSE(mismatched.EndElement("Path"));
  EXPECT_FALSE(mismatched.StartElement("Path"));  // stays failed

  PageBuilder deep(Device());
  std::string body;
  // With the FixedPage root, kMaxDepth canvases put kMaxDepth + 1 elements open at once, which the
  // builder refuses.
  for (int i = 0; i < PageBuilder::kMaxDepth; ++i) body += "<Canvas>";
  for (int i = 0; i < PageBuilder::kMaxDepth; ++i) body += "</Canvas>";
  EXPECT_FALSE(FeedMarkup(deep, Page(body)));

  PageBuilder twice(Device());
  // An empty body is a complete page; a second root after it is refused.
  ASSERT_TRUE(FeedMarkup(twice, Page("")));
  EXPECT_FALSE(twice.StartElement("FixedPage"));
}

TEST(PageBuilder, FaultyValuesLoseOnlyThemselves) {
  PageBuilder b(Device());
  ASSERT_TRUE(FeedMarkup(b, Page("<Path Data=\"M 0,0 L 10,0 L 10,10 Z\" Fill=\"not a colour\"/>"
                                 "<Path Data=\"M 0,0 L 10,0 L 10,10 L bad\" Fill=\"#FF000000\""
                                 " RenderTransform=\"1,0\" StrokeThickness=\"wide\"/>")));
  // The first path's only brush is unreadable, so it is left out like a path with no brush. The
  // second keeps its fill, and its StrokeThickness has no stroke to apply to.
  const DrawOp& op = OnlyPath(b);
  EXPECT_EQ(op.geometry->ops.size(), 3u);  // what parsed before the fault
  EXPECT_EQ(op.ctm.m11, 1);                // an unreadable transform is the identity
}

TEST(PageBuilder, StrokeStyleFromThePathsAttributes) {
  PageBuilder b(Device());
  ASSERT_TRUE(FeedMarkup(
      b, Page("<Path Data=\"M 0,0 L 50,0\" Stroke=\"#FF000000\" StrokeThickness=\"4\""
              " StrokeDashArray=\"2 1 3\" StrokeDashOffset=\"-1\" StrokeDashCap=\"Round\""
              " StrokeStartLineCap=\"Round\" StrokeEndLineCap=\"Round\""
              " StrokeLineJoin=\"Bevel\" StrokeMiterLimit=\"0.5\"/>"
              "<Path Data=\"M 0,10 L 50,10\" Stroke=\"#FF000000\" StrokeDashArray=\"0 0\""
              " StrokeStartLineCap=\"Square\"/>")));
  const auto& ops = b.list().ops;
  ASSERT_EQ(ops.size(), 2u);
  const StrokeStyle& dashed = *ops[0].strokeStyle;
  EXPECT_EQ(dashed.thickness, 4);
  // Start, end and dash caps all Round give cairo's round cap.
  EXPECT_EQ(dashed.cap, CAIRO_LINE_CAP_ROUND);
  EXPECT_EQ(dashed.join, CAIRO_LINE_JOIN_BEVEL);
  // A miter limit of 0.5 is read as 1.
  EXPECT_EQ(dashed.miterLimit, 1);
  // Lengths are multiples of the thickness; an odd list repeats; the offset is within a period.
  EXPECT_EQ(dashed.dashes, (std::vector<double>{8, 4, 12, 8, 4, 12}));
  // The offset -1 times the thickness 4 is -4; one period of the six lengths is 48, so -4 + 48 =
  // 44.
  EXPECT_EQ(dashed.dashOffset, 44);
  const StrokeStyle& zeros = *ops[1].strokeStyle;
  EXPECT_TRUE(zeros.dashes.empty());  // all zero: solid
  // A square start and a flat end: stroked flat, the square drawn as a shape.
  EXPECT_TRUE(zeros.capShapes);
  EXPECT_EQ(zeros.cap, CAIRO_LINE_CAP_BUTT);
  EXPECT_EQ(zeros.startCap, LineCap::kSquare);
  EXPECT_EQ(zeros.endCap, LineCap::kFlat);
}

}  // namespace
}  // namespace kx::maker
