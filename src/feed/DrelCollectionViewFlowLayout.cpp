#include "feed/DrelCollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "kit/ui/CollectionView.h"

namespace hl {
namespace {

// The float value of a stored bottom: a number, or a text read as a number (0
// when it reads as none); nullopt for a missing, null or empty value.
std::optional<double> waterfallBottom(const kit::Json* value) {
  if (!value || value->is_null()) return std::nullopt;
  if (value->is_number()) return value->get<double>();
  if (!value->is_string()) return 0.0;
  const std::string& text = value->get_ref<const std::string&>();
  if (text.empty()) return std::nullopt;
  double parsed = std::strtod(text.c_str(), nullptr);
  return std::isfinite(parsed) ? parsed : 0.0;
}

}  // namespace

kit::Json& DrelCollectionViewFlowLayout::maxYdic() {
  if (!m_maxYdic) m_maxYdic = kit::Json{{"0", "10"}, {"1", "10"}, {"2", "10"}};
  return *m_maxYdic;
}

int DrelCollectionViewFlowLayout::columns() const {
  if (!std::isfinite(colCount) || colCount < 1) return 1;
  return static_cast<int>(std::ceil(std::min(colCount, 1000.0)));
}

double DrelCollectionViewFlowLayout::bottomOf(int column) {
  const kit::Json& bottoms = maxYdic();
  auto it = bottoms.find(std::to_string(column));
  return waterfallBottom(it == bottoms.end() ? nullptr : &*it).value_or(0.0);
}

double DrelCollectionViewFlowLayout::columnWidth() const {
  double width = collectionView() ? collectionView()->frame().width() : 0;
  return (width - sectionInset.left - sectionInset.right - (colCount - 1) * colMagrin) / colCount;
}

kit::Size DrelCollectionViewFlowLayout::collectionViewContentSize() {
  int tallest = 0;
  for (int c = 0; c < columns(); ++c)
    if (bottomOf(c) > bottomOf(tallest)) tallest = c;
  const kit::Json& bottoms = maxYdic();
  auto it = bottoms.find(std::to_string(tallest));
  return {0, waterfallBottom(it == bottoms.end() ? nullptr : &*it).value_or(10.0)};
}

std::vector<kit::CollectionViewLayoutAttributes> DrelCollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const kit::Rect& rect) {
  (void)rect;  // every item, wherever it lies
  // Fresh bottoms, kept in numbers during the pass and stored back at its end.
  std::vector<double> bottoms(static_cast<std::size_t>(columns()), 10.0);
  for (int c = 0; c < columns(); ++c) maxYdic()[std::to_string(c)] = "10";
  std::vector<kit::CollectionViewLayoutAttributes> all;
  int count = collectionView() ? collectionView()->numberOfItemsInSection(0) : 0;
  all.reserve(static_cast<std::size_t>(count));
  double width = columnWidth();
  auto source = degelate.lock();
  std::vector<bool> raised(bottoms.size(), false);
  for (int i = 0; i < count; ++i) {
    std::size_t column = 0;
    all.push_back(place({0, i}, bottoms, width, source.get(), column));
    raised[column] = true;
  }
  for (std::size_t c = 0; c < bottoms.size(); ++c)
    if (raised[c]) maxYdic()[std::to_string(c)] = bottoms[c];
  return all;
}

std::optional<kit::CollectionViewLayoutAttributes> DrelCollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const kit::IndexPath& indexPath) {
  std::vector<double> bottoms;
  for (int c = 0; c < columns(); ++c) bottoms.push_back(bottomOf(c));
  auto source = degelate.lock();
  std::size_t column = 0;
  auto attributes = place(indexPath, bottoms, columnWidth(), source.get(), column);
  maxYdic()[std::to_string(column)] = bottoms[column];
  return attributes;
}

// Under the shortest column (the first of the lowest), at the column width, as
// high as the source says; raises that column.
kit::CollectionViewLayoutAttributes DrelCollectionViewFlowLayout::place(const kit::IndexPath& indexPath,
                                                                        std::vector<double>& bottoms, double width,
                                                                        WaterFlowDelegate* source,
                                                                        std::size_t& shortest) {
  shortest = 0;
  for (std::size_t c = 0; c < bottoms.size(); ++c)
    if (bottoms[c] < bottoms[shortest]) shortest = c;
  double height = source ? source->waterFlow(*this, width, indexPath) : 0;
  // A height that is no number (a photo of no width) becomes a square tile.
  if (!std::isfinite(height) || height < 0) height = std::isfinite(width) && width > 0 ? width : 0;
  double y = bottoms[shortest] + rowMagrin;
  double x = sectionInset.left + static_cast<double>(shortest) * (width + colMagrin);
  bottoms[shortest] = y + height;
  return kit::CollectionViewLayoutAttributes::forCell(indexPath, kit::Rect(x, y, width, height));
}

bool DrelCollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const kit::Rect& newBounds) {
  (void)newBounds;
  return true;
}

}  // namespace hl
