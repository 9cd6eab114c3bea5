// The root class with run-time class information.
#pragma once

namespace afx {

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    CObject* (*m_pfnCreateObject)(); // null: the class cannot be created by name
};

class CObject {
public:
    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    // Serialisation is not used by this program; the root does nothing.
    virtual void Serialize() {}

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

inline const CRuntimeClass CObject::classCObject{"CObject", nullptr, nullptr};
inline const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

} // namespace afx

// Declares and defines a class's run-time class information (not creatable by name).
#define DECLARE_DYNAMIC(class_name)                                                       \
public:                                                                                   \
    static const ::afx::CRuntimeClass class##class_name;                                  \
    const ::afx::CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                    \
    const ::afx::CRuntimeClass class_name::class##class_name{                             \
        #class_name, &base_class_name::class##base_class_name, nullptr};                  \
    const ::afx::CRuntimeClass* class_name::GetRuntimeClass() const {                     \
        return &class##class_name;                                                        \
    }
