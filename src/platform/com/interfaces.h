#pragma once
// The COM interface shapes the program and its platform use: reference counting,
// calls by method name and a read stream, with the status codes they answer with,
// and ComPtr, which holds one counted reference.

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace tavrel {

class Variant;

// Status of a COM call: 0 and positive values succeed, negative values fail.
using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
inline constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Reference counting. An object starts with one reference, owned by whoever
// created it, and deletes itself when the last one is released.
class IUnknown {
public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// Late-bound calls: a method or property named at run time (compared without
// regard to ASCII case), its arguments in the order the caller writes them.
// result may be null when the caller wants no result.
class IDispatch : public IUnknown {
public:
    virtual HRESULT Invoke(std::string_view name, std::span<const Variant> arguments, Variant* result) = 0;
};

enum class StreamSeekOrigin { Set, Current, End };

// A byte stream with a position, read only.
class IStream : public IUnknown {
public:
    // Reads up to count bytes at the position and moves past them; S_FALSE when
    // fewer than count were there. read may be null.
    virtual HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* read) = 0;
    // Moves the position; a position before the start fails. newPosition may be null.
    virtual HRESULT Seek(std::int64_t move, StreamSeekOrigin origin, std::uint64_t* newPosition) = 0;
    // The stream's size in bytes.
    virtual HRESULT GetSize(std::uint64_t* size) = 0;
};

// The counting half of every object we provide: Interface is the interface it
// implements.
template <typename Interface>
class RefCounted : public Interface {
public:
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override {
        std::uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<std::uint32_t> references_{1};
};

// Holds one counted reference to an interface, or none.
template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr& other) : p_(other.p_) {
        if (p_ != nullptr) p_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComPtr() { Reset(); }

    // Takes over a reference the caller owns.
    static ComPtr Adopt(Interface* p) {
        ComPtr result;
        result.p_ = p;
        return result;
    }
    // Hands the reference to the caller, leaving this empty.
    Interface* Detach() { return std::exchange(p_, nullptr); }

    void Reset() {
        if (Interface* p = std::exchange(p_, nullptr)) p->Release();
    }

    Interface* Get() const { return p_; }
    Interface* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    Interface* p_ = nullptr;
};

}  // namespace tavrel
