#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Tests run as root in some containers, and root opens any file whatever its
// mode. While an object of this class lives, the calling thread gives up the
// capabilities that bypass file modes (they stay permitted and come back on
// destruction), so that permission failures can be produced by chmod.
class WithoutDacOverride
{
public:
    WithoutDacOverride()
    {
        if (!get())
            return;
        m_saved[0] = m_data[0];
        m_saved[1] = m_data[1];
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        m_data[0].effective &= ~mask;
        m_active = set(m_data);
    }
    ~WithoutDacOverride()
    {
        if (m_active)
            set(m_saved);
    }
    WithoutDacOverride(const WithoutDacOverride &) = delete;
    WithoutDacOverride &operator=(const WithoutDacOverride &) = delete;

private:
    bool get()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capget, &header, m_data) == 0;
    }
    static bool set(__user_cap_data_struct *data)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        return syscall(SYS_capset, &header, data) == 0;
    }
    __user_cap_data_struct m_data[2] = {};
    __user_cap_data_struct m_saved[2] = {};
    bool m_active = false;
};
