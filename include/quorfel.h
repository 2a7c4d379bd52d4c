/* For hosts that link the quorfel object in rather than load its module
 * file: the one call they make, once, after the host has set itself up and
 * before any patch makes a quorfel box.  It has C linkage, so C and C++
 * hosts alike call the module's own quorfel_setup.  The header needs the
 * host's m_pd.h neither before nor after it. */
#ifndef QUORFEL_H
#define QUORFEL_H

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the class quorfel with the host. */
void quorfel_setup(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORFEL_H */
