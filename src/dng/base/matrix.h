// Small dense matrices and vectors of doubles, up to four by four. Nothing here allocates.
//
// A dimension outside 1..4 raises the program error; mismatched shapes and singular matrices the matrix-math
// error.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace korvo::dng {

// The most colour planes a DNG image can have, and so the largest dimension that colour work needs.
inline constexpr uint32_t kMaxColorPlanes = 4;

class KorvoDngMatrix {
public:
    using Row = std::array<double, kMaxColorPlanes>;

    KorvoDngMatrix() = default;
    // Missing `entries`, which run row by row, are 0.
    KorvoDngMatrix(uint32_t rows, uint32_t cols, std::initializer_list<double> entries = {});

    uint32_t rows() const { return rows_; }
    uint32_t cols() const { return cols_; }
    bool isEmpty() const { return rows_ == 0; }
    bool hasShape(uint32_t rows, uint32_t cols) const { return rows_ == rows && cols_ == cols; }

    Row& operator[](uint32_t row) { return entries_[row]; }
    const Row& operator[](uint32_t row) const { return entries_[row]; }

    void clear() { *this = {}; }
    void setIdentity(uint32_t size);

    bool operator==(const KorvoDngMatrix& other) const;
    bool isDiagonal() const;
    bool isIdentity() const;
    bool isAlmostEqual(const KorvoDngMatrix& other, double tolerance) const;
    bool isAlmostIdentity(double tolerance) const;

    // 0 for an empty matrix.
    double getMaxEntry() const;
    double getMinEntry() const;

    void doScale(double factor);
    // Rounds every entry to a multiple of 1 / `denominator`.
    void doRound(double denominator);
    // The same, carrying each rounding error into the next entry so that every row keeps its sum.
    void doSafeRound(double denominator);

private:
    uint32_t rows_ = 0;
    uint32_t cols_ = 0;
    std::array<Row, kMaxColorPlanes> entries_{};
};

class KorvoDngVector {
public:
    KorvoDngVector() = default;
    // Missing `entries` are 0.
    explicit KorvoDngVector(uint32_t count, std::initializer_list<double> entries = {});

    uint32_t count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }

    double& operator[](uint32_t index) { return entries_[index]; }
    double operator[](uint32_t index) const { return entries_[index]; }
    std::span<double> entries() { return {entries_.data(), count_}; }
    std::span<const double> entries() const { return {entries_.data(), count_}; }

    void clear() { *this = {}; }
    // Becomes `count` ones.
    void setIdentity(uint32_t count);

    bool operator==(const KorvoDngVector& other) const;

    // 0 for an empty vector.
    double getMaxEntry() const;
    double getMinEntry() const;

    void doScale(double factor);
    void doRound(double denominator);

    KorvoDngMatrix convertDiagonalMatrix() const;
    KorvoDngMatrix convertColumnMatrix() const;

private:
    uint32_t count_ = 0;
    std::array<double, kMaxColorPlanes> entries_{};
};

// The fixed shapes start as zeros, and convert only from a matrix or vector of their own shape.

class KorvoDngMatrix3x3 : public KorvoDngMatrix {
public:
    KorvoDngMatrix3x3() : KorvoDngMatrix(3, 3) {}
    KorvoDngMatrix3x3(const KorvoDngMatrix& matrix);
    KorvoDngMatrix3x3(double d0, double d1, double d2)
        : KorvoDngMatrix(3, 3, {d0, 0, 0, 0, d1, 0, 0, 0, d2}) {}
    KorvoDngMatrix3x3(double a00, double a01, double a02, double a10, double a11, double a12, double a20,
                      double a21, double a22)
        : KorvoDngMatrix(3, 3, {a00, a01, a02, a10, a11, a12, a20, a21, a22}) {}
};

class KorvoDngMatrix4x3 : public KorvoDngMatrix {
public:
    KorvoDngMatrix4x3() : KorvoDngMatrix(4, 3) {}
    KorvoDngMatrix4x3(const KorvoDngMatrix& matrix);
    template <typename... Entry>
    requires(sizeof...(Entry) == 12) KorvoDngMatrix4x3(Entry... entries)
        : KorvoDngMatrix(4, 3, {static_cast<double>(entries)...}) {}
};

class KorvoDngMatrix4x4 : public KorvoDngMatrix {
public:
    KorvoDngMatrix4x4() : KorvoDngMatrix(4, 4) {}
    // Also takes a 3 x 3 matrix, which it extends with the identity.
    KorvoDngMatrix4x4(const KorvoDngMatrix& matrix);
    KorvoDngMatrix4x4(double d0, double d1, double d2, double d3)
        : KorvoDngMatrix(KorvoDngVector(4, {d0, d1, d2, d3}).convertDiagonalMatrix()) {}
    template <typename... Entry>
    requires(sizeof...(Entry) == 16) KorvoDngMatrix4x4(Entry... entries)
        : KorvoDngMatrix(4, 4, {static_cast<double>(entries)...}) {}
};

class KorvoDngVector3 : public KorvoDngVector {
public:
    KorvoDngVector3() : KorvoDngVector(3) {}
    KorvoDngVector3(const KorvoDngVector& vector);
    KorvoDngVector3(double a, double b, double c) : KorvoDngVector(3, {a, b, c}) {}
};

class KorvoDngVector4 : public KorvoDngVector {
public:
    KorvoDngVector4() : KorvoDngVector(4) {}
    KorvoDngVector4(const KorvoDngVector& vector);
    KorvoDngVector4(double a, double b, double c, double d) : KorvoDngVector(4, {a, b, c, d}) {}
};

KorvoDngMatrix operator*(const KorvoDngMatrix& a, const KorvoDngMatrix& b);
KorvoDngVector operator*(const KorvoDngMatrix& matrix, const KorvoDngVector& vector);
KorvoDngMatrix operator*(double factor, const KorvoDngMatrix& matrix);
KorvoDngVector operator*(double factor, const KorvoDngVector& vector);
KorvoDngMatrix operator+(const KorvoDngMatrix& a, const KorvoDngMatrix& b);
KorvoDngVector operator-(const KorvoDngVector& a, const KorvoDngVector& b);

KorvoDngMatrix Transpose(const KorvoDngMatrix& matrix);
// The inverse, or the left pseudo-inverse of a matrix that is not square. Needs two rows and two columns.
KorvoDngMatrix Invert(const KorvoDngMatrix& matrix);
// For a matrix that is not square, a `hint` of the transposed shape picks one of its many left inverses.
KorvoDngMatrix Invert(const KorvoDngMatrix& matrix, const KorvoDngMatrix& hint);

double doDot(const KorvoDngVector& a, const KorvoDngVector& b);
double getDistance(const KorvoDngVector& a, const KorvoDngVector& b);

}  // namespace korvo::dng
