/*
 * Does linear algebra on fixed four by four storage, where the stored row and column counts say
 * which entries are in use. The index operators check nothing, so sizes are checked on
 * construction, and products, matrix sums and inverses check shapes before they read. Much of the
 * work is a lambda that forEachEntry runs over the entries in use. Invert first reduces a matrix
 * that is not square to a square product, then uses cofactors for three by three and elimination
 * for other sizes. An empty matrix or vector comes from default construction or clear(), since
 * dimension 0 is refused.
 */
#include "dng/base/matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dng/base/error.h"
#include "dng/base/rounding.h"

namespace korvo::dng {
namespace {

// A pivot or determinant smaller than this marks a matrix as singular.
constexpr double kNearZero = 1e-10;

// Runs in the constructors' initialiser lists, so a bad size raises before an entry can be written
// outside the fixed storage.
uint32_t checkedDimension(uint32_t dimension) {
    if (dimension < 1 || dimension > kMaxColorPlanes) ThrowProgramError();
    return dimension;
}

void requireMath(bool holds) {
    if (!holds) ThrowMatrixMath();
}

// Calls `visit(row, col)` for every entry, row by row.
template <typename Visit>
void forEachEntry(const KorvoDngMatrix& matrix, Visit visit) {
    for (uint32_t row = 0; row < matrix.rows(); ++row) {
        for (uint32_t col = 0; col < matrix.cols(); ++col) visit(row, col);
    }
}

// True for an empty matrix, as nothing is visited. The walk goes on after a failure, but `holds
// &&` keeps `test` from being called again.
template <typename Test>
bool allEntries(const KorvoDngMatrix& matrix, Test test) {
    bool holds = true;
    forEachEntry(matrix, [&](uint32_t row, uint32_t col) { holds = holds && test(row, col); });
    return holds;
}

KorvoDngMatrix identity(uint32_t size) {
    KorvoDngMatrix result(size, size);
    for (uint32_t i = 0; i < size; ++i) result[i][i] = 1;
    return result;
}

// With a denominator of 10000, an entry of 0.12346 is scaled to 1234.6, rounded to 1235 and
// returned as 0.1235. The denominator must not be 0.
double roundedEntry(double entry, double denominator) {
    return roundToInt32(entry * denominator) * (1 / denominator);
}

KorvoDngMatrix invertByAdjugate(const KorvoDngMatrix& m) {
    // With indices taken cyclically, every cofactor of a 3 x 3 matrix has the same form and no sign.
    KorvoDngMatrix3x3 adjugate;
    // Writing to [col][row] transposes the cofactors as they are made. Row 0, col 1 gives m[1][2]
    // * m[2][0] - m[1][0] * m[2][2], which already includes the minus sign of that position.
    forEachEntry(m, [&](uint32_t row, uint32_t col) {
        const uint32_t r1 = (row + 1) % 3, r2 = (row + 2) % 3, c1 = (col + 1) % 3, c2 = (col + 2) % 3;
        adjugate[col][row] = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
    });
    // Expansion along the first row of `m`, whose cofactors now stand in column 0 of `adjugate`.
    const double determinant = m[0][0] * adjugate[0][0] + m[0][1] * adjugate[1][0] + m[0][2] * adjugate[2][0];
    // The limit is absolute, so scale matters: a diagonal of three 0.001 has determinant 1e-9 and
    // passes, three 0.0001 give 1e-12 and raise. A NaN fails the comparison and raises too.
    requireMath(std::abs(determinant) >= kNearZero);
    forEachEntry(adjugate, [&](uint32_t row, uint32_t col) { adjugate[row][col] /= determinant; });
    return adjugate;
}

// Gauss-Jordan elimination with partial pivoting: the row operations that reduce `m` to the identity turn the
// identity into the inverse.
KorvoDngMatrix invertByElimination(KorvoDngMatrix m) {
    const uint32_t size = m.rows();
    KorvoDngMatrix inverse = identity(size);
    for (uint32_t k = 0; k < size; ++k) {
        // Only rows from k down are candidates, as those above already hold finished pivots.
        // Taking the largest entry limits rounding error and copes with a zero on the diagonal:
        // {0, 1, 1, 0} starts with row 1.
        uint32_t pivotRow = k;
        for (uint32_t row = k + 1; row < size; ++row) {
            if (std::abs(m[row][k]) > std::abs(m[pivotRow][k])) pivotRow = row;
        }
        // Kept as a copy, because the loop below turns m[k][k] into 1 while later columns still
        // have to be divided by the old value.
        const double pivot = m[pivotRow][k];
        requireMath(std::abs(pivot) >= kNearZero);
        std::swap(m[k], m[pivotRow]);
        std::swap(inverse[k], inverse[pivotRow]);
        for (uint32_t col = 0; col < size; ++col) {
            m[k][col] /= pivot;
            inverse[k][col] /= pivot;
        }
        for (uint32_t row = 0; row < size; ++row) {
            if (row == k) continue;
            // Also a copy: the subtraction clears m[row][k] when col reaches k, and the remaining
            // columns still need the factor.
            const double factor = m[row][k];
            for (uint32_t col = 0; col < size; ++col) {
                m[row][col] -= factor * m[k][col];
                inverse[row][col] -= factor * inverse[k][col];
            }
        }
    }
    return inverse;
}

// Sizes 2 and 4 go to elimination; Invert has already refused size 1.
KorvoDngMatrix invertSquare(const KorvoDngMatrix& m) {
    return m.rows() == 3 ? invertByAdjugate(m) : invertByElimination(m);
}

}  // namespace

// The list is consumed in the row by row order of forEachEntry, and entries beyond rows * cols are
// ignored. The counts must be set first, as they bound that walk.
KorvoDngMatrix::KorvoDngMatrix(uint32_t rows, uint32_t cols, std::initializer_list<double> entries)
    : rows_(checkedDimension(rows)), cols_(checkedDimension(cols)) {
    const double* next = entries.begin();
    forEachEntry(*this, [&](uint32_t row, uint32_t col) {
        if (next != entries.end()) entries_[row][col] = *next++;
    });
}

void KorvoDngMatrix::setIdentity(uint32_t size) { *this = identity(size); }

// Shapes are compared first, so 2 x 3 never equals 3 x 2, and storage outside the shape plays no
// part.
bool KorvoDngMatrix::operator==(const KorvoDngMatrix& other) const {
    return other.hasShape(rows_, cols_) && allEntries(*this, [&](uint32_t row, uint32_t col) {
               return entries_[row][col] == other[row][col];
           });
}

bool KorvoDngMatrix::isDiagonal() const {
    return !isEmpty() && rows_ == cols_ && allEntries(*this, [&](uint32_t row, uint32_t col) {
        return row == col || entries_[row][col] == 0;
    });
}

// The empty case is answered first because identity(0) would raise the program error. A matrix
// that is not square fails on shape.
bool KorvoDngMatrix::isIdentity() const { return !isEmpty() && *this == identity(rows_); }

// A difference equal to `tolerance` passes, and a NaN entry makes the result false.
bool KorvoDngMatrix::isAlmostEqual(const KorvoDngMatrix& other, double tolerance) const {
    return other.hasShape(rows_, cols_) && allEntries(*this, [&](uint32_t row, uint32_t col) {
               return std::abs(entries_[row][col] - other[row][col]) <= tolerance;
           });
}

bool KorvoDngMatrix::isAlmostIdentity(double tolerance) const {
    return isAlmostEqual(identity(rows_), tolerance);
}

// Starting from a stored entry instead of 0 keeps all-negative matrices right: {-3, -1} gives -1.
// An empty matrix has zeroed storage, hence its 0.
double KorvoDngMatrix::getMaxEntry() const {
    double largest = entries_[0][0];
    forEachEntry(*this, [&](uint32_t row, uint32_t col) { largest = std::max(largest, entries_[row][col]); });
    return largest;
}

double KorvoDngMatrix::getMinEntry() const {
    double smallest = entries_[0][0];
    forEachEntry(*this,
                 [&](uint32_t row, uint32_t col) { smallest = std::min(smallest, entries_[row][col]); });
    return smallest;
}

void KorvoDngMatrix::doScale(double factor) {
    forEachEntry(*this, [&](uint32_t row, uint32_t col) { entries_[row][col] *= factor; });
}

void KorvoDngMatrix::doRound(double denominator) {
    forEachEntry(*this, [&](uint32_t row, uint32_t col) {
        entries_[row][col] = roundedEntry(entries_[row][col], denominator);
    });
}

// `owed` is what the row should have summed to so far, less what was written. With denominator 10,
// the row 0.26, 0.26, 0.48 becomes 0.3 (owed -0.04), 0.2 (owed 0.02) and 0.5, which still sums to
// 1; rounding each alone would give 1.1. The sum holds to within the last rounding.
void KorvoDngMatrix::doSafeRound(double denominator) {
    for (Row& row : std::span(entries_).first(rows_)) {
        double owed = 0;
        for (double& entry : std::span(row).first(cols_)) {
            owed += entry;
            entry = roundToInt32(owed * denominator) / denominator;
            owed -= entry;
        }
    }
}

KorvoDngVector::KorvoDngVector(uint32_t count, std::initializer_list<double> entries)
    : count_(checkedDimension(count)) {
    std::copy_n(entries.begin(), std::min<size_t>(entries.size(), count_), entries_.begin());
}

// The constructor copies only the first `count` of the four ones.
void KorvoDngVector::setIdentity(uint32_t count) { *this = KorvoDngVector(count, {1, 1, 1, 1}); }

bool KorvoDngVector::operator==(const KorvoDngVector& other) const {
    return std::ranges::equal(entries(), other.entries());
}

// std::ranges::max and min need at least one element, so the empty case is handled before the
// call.
double KorvoDngVector::getMaxEntry() const { return isEmpty() ? 0 : std::ranges::max(entries()); }
double KorvoDngVector::getMinEntry() const { return isEmpty() ? 0 : std::ranges::min(entries()); }

void KorvoDngVector::doScale(double factor) {
    for (double& entry : entries()) entry *= factor;
}

void KorvoDngVector::doRound(double denominator) {
    for (double& entry : entries()) entry = roundedEntry(entry, denominator);
}

// An empty vector raises the program error here, because the result would have dimension 0.
KorvoDngMatrix KorvoDngVector::convertDiagonalMatrix() const {
    KorvoDngMatrix result(count_, count_);
    for (uint32_t i = 0; i < count_; ++i) result[i][i] = entries_[i];
    return result;
}

KorvoDngMatrix KorvoDngVector::convertColumnMatrix() const {
    KorvoDngMatrix result(count_, 1);
    for (uint32_t i = 0; i < count_; ++i) result[i][0] = entries_[i];
    return result;
}

KorvoDngMatrix3x3::KorvoDngMatrix3x3(const KorvoDngMatrix& matrix) : KorvoDngMatrix(matrix) {
    requireMath(hasShape(3, 3));
}

KorvoDngMatrix4x3::KorvoDngMatrix4x3(const KorvoDngMatrix& matrix) : KorvoDngMatrix(matrix) {
    requireMath(hasShape(4, 3));
}

// Starting from the identity lets a 3 x 3 source overwrite just the upper left block, leaving 0,
// 0, 0, 1 in the fourth row and column.
KorvoDngMatrix4x4::KorvoDngMatrix4x4(const KorvoDngMatrix& matrix) : KorvoDngMatrix(identity(4)) {
    requireMath(matrix.hasShape(3, 3) || matrix.hasShape(4, 4));
    forEachEntry(matrix, [&](uint32_t row, uint32_t col) { (*this)[row][col] = matrix[row][col]; });
}

KorvoDngVector3::KorvoDngVector3(const KorvoDngVector& vector) : KorvoDngVector(vector) {
    requireMath(count() == 3);
}
KorvoDngVector4::KorvoDngVector4(const KorvoDngVector& vector) : KorvoDngVector(vector) {
    requireMath(count() == 4);
}

// The sums build up in a fresh zeroed matrix, so the operands stay intact and `a = a * b` works. A
// 4 x 3 times a 3 x 3 gives a 4 x 3; two empty operands pass the check but raise the program error
// on construction.
KorvoDngMatrix operator*(const KorvoDngMatrix& a, const KorvoDngMatrix& b) {
    requireMath(a.cols() == b.rows());
    KorvoDngMatrix product(a.rows(), b.cols());
    forEachEntry(product, [&](uint32_t row, uint32_t col) {
        for (uint32_t k = 0; k < a.cols(); ++k) product[row][col] += a[row][k] * b[k][col];
    });
    return product;
}

KorvoDngVector operator*(const KorvoDngMatrix& matrix, const KorvoDngVector& vector) {
    requireMath(matrix.cols() == vector.count());
    KorvoDngVector product(matrix.rows());
    forEachEntry(matrix, [&](uint32_t row, uint32_t col) { product[row] += matrix[row][col] * vector[col]; });
    return product;
}

KorvoDngMatrix operator*(double factor, const KorvoDngMatrix& matrix) {
    KorvoDngMatrix scaled = matrix;
    scaled.doScale(factor);
    return scaled;
}

KorvoDngVector operator*(double factor, const KorvoDngVector& vector) {
    KorvoDngVector scaled = vector;
    scaled.doScale(factor);
    return scaled;
}

KorvoDngMatrix operator+(const KorvoDngMatrix& a, const KorvoDngMatrix& b) {
    requireMath(b.hasShape(a.rows(), a.cols()));
    KorvoDngMatrix sum = a;
    forEachEntry(sum, [&](uint32_t row, uint32_t col) { sum[row][col] += b[row][col]; });
    return sum;
}

KorvoDngVector operator-(const KorvoDngVector& a, const KorvoDngVector& b) {
    KorvoDngVector difference = a;
    for (uint32_t i = 0; i < a.count(); ++i) difference[i] -= b[i];
    return difference;
}

KorvoDngMatrix Transpose(const KorvoDngMatrix& matrix) {
    KorvoDngMatrix transposed(matrix.cols(), matrix.rows());
    forEachEntry(matrix, [&](uint32_t row, uint32_t col) { transposed[col][row] = matrix[row][col]; });
    return transposed;
}

KorvoDngMatrix Invert(const KorvoDngMatrix& matrix) {
    requireMath(matrix.rows() >= 2 && matrix.cols() >= 2);
    if (matrix.rows() == matrix.cols()) return invertSquare(matrix);
    // A 4 x 3 matrix gives a 3 x 3 product to invert and a 3 x 4 result. With fewer rows than
    // columns the product is singular, so there is no left inverse to find.
    const KorvoDngMatrix transposed = Transpose(matrix);
    return invertSquare(transposed * matrix) * transposed;
}

// The result times `matrix` is Invert(hint * matrix) * (hint * matrix), the identity, whichever
// hint is used, provided that product can be inverted. A hint of another shape is ignored without
// an error.
KorvoDngMatrix Invert(const KorvoDngMatrix& matrix, const KorvoDngMatrix& hint) {
    if (matrix.rows() == matrix.cols() || !hint.hasShape(matrix.cols(), matrix.rows())) return Invert(matrix);
    return Invert(hint * matrix) * hint;
}

double doDot(const KorvoDngVector& a, const KorvoDngVector& b) {
    double sum = 0;
    for (uint32_t i = 0; i < a.count(); ++i) sum += a[i] * b[i];
    return sum;
}

// The Euclidean distance: {1, 2} and {4, 6} differ by -3 and -4, whose squares sum to 25, giving
// 5.
double getDistance(const KorvoDngVector& a, const KorvoDngVector& b) {
    const KorvoDngVector difference = a - b;
    return std::sqrt(doDot(difference, difference));
}

}  // namespace korvo::dng
