/** The texts of the frame, the session panel, the profile list and the editor. */
export const screens = {
  app: {
    hero: {
      eyebrow: 'Velto Desktop',
      title: 'Velto',
      lede: 'Mount your Velto workspace as a local folder through the secure local adapter. Files stay cloud-first and are cached only when opened.',
      scopeLabel: 'Scope',
      scopeValue: 'Velto · googleDrive · dropbox · onedrive · s3',
      policyLabel: 'Security path',
      policyValue: 'gatemere login · localhost adapter · on-demand cache',
    },
    lang: { label: 'Language', en: 'English', ko: '한국어' },
    update: {
      readyTitle: 'Velto Desktop {{version}} is ready',
      readySubtitle: 'Restart to apply',
    },
  },
  sessionSync: {
    kicker: 'Session migration',
    heading: 'Codex · Claude migration checks',
    refresh: 'Refresh status',
    refreshing: 'Reading…',
    state: {
      notStarted: 'No report',
      inProgress: 'Migration in progress',
      needsVerification: 'Verification pending',
      needsAttention: 'Needs attention',
      complete: 'Complete',
    },
    summary: {
      notStarted:
        'No session-migration report is available yet. Aggregates will appear here after migration starts.',
      inProgress:
        'The latest batch still has new copies or remaining items. Checks continue until the completion condition is met.',
      needsVerification:
        'Some uploads still need byte-for-byte read-back verification. They are not counted as complete before that check passes.',
      needsAttention:
        'The report contains a copy failure or missing source. Leave originals and existing remote files intact while checking the cause.',
      complete:
        'The latest batch rechecked every target or preservation path as identical bytes and has no new copies, pending checks, missing sources, or remaining items.',
    },
    checks: {
      runtime: 'Run state',
      adapter: 'Local adapter and mount',
      source: 'Source handling',
      verification: 'Byte verification',
    },
    values: {
      running: 'Running',
      idle: 'Idle',
      adapterMounted: 'Mount detected',
      adapterNotMounted: 'Mount not detected',
      copyOnly: 'Copy only',
      verificationClear: 'No verification pending',
      verificationPending: '{{count}} pending',
      notAvailable: 'Not available',
    },
    recentBatch: 'Most recent completed batch',
    lastCompleted: 'Last completed: {{timestamp}}',
    metrics: {
      scanned: 'Scanned',
      copied: 'New copies',
      unchanged: 'Identical',
      pending: 'Pending verification',
      remaining: 'Remaining',
      missing: 'Missing sources',
      preservedConflicts: 'Preserved remote conflicts',
      failures: 'Copy failures',
    },
    policy:
      'Originals are never moved or deleted. Existing remote temporary and failed files remain untouched; when bytes differ, the current source is verified at a separate preservation path.',
    strictCompletion:
      'Complete is shown only when the most recent batch has no new copies, pending checks, missing sources, or remaining items, and every scanned item or preservation path matches byte-for-byte.',
  },
  profileList: {
    kicker: 'Profiles',
    heading: 'Reusable mount definitions',
    newButton: 'New',
    emptyState: 'No saved profiles yet.',
    emptyHint: 'Click New to create your first mount profile, then save and mount it from the editor.',
    meta: '{{kind}} · {{target}}',
    metaCloud: '{{kind}} · {{status}} · {{target}}',
    statusConnected: 'connected',
    statusNotConnected: 'not connected',
  },
  editor: {
    kicker: 'Editor',
    heading: 'Selected profile',
    refreshButton: 'Refresh',
    fields: {
      name: {
        label: 'Name',
        placeholder: 'Work files',
        helper: 'Shown in the profile list and in the tray menu.',
      },
      kind: {
        label: 'Kind',
        helper: 'The storage that this profile mounts.',
        options: {
          velto: 'Velto',
          smb: 'smb',
          nfs: 'nfs',
          rclone: 'rclone',
          googleDrive: 'googleDrive',
          dropbox: 'dropbox',
          onedrive: 'onedrive',
          s3: 's3',
          sftp: 'sftp',
          custom: 'custom',
        },
      },
      source: {
        smb: {
          label: 'Source',
          placeholder: '//server/share',
          hint: 'The address of an SMB share. Velto cannot mount this kind; choose another to save the profile.',
        },
        nfs: {
          label: 'Source',
          placeholder: 'server:/export',
          hint: 'The path of an NFS export. Velto cannot mount this kind; choose another to save the profile.',
        },
        rclone: {
          label: 'Source',
          placeholder: 'remote:path',
          hint: 'An rclone remote and path. Velto cannot mount this kind; choose another to save the profile.',
        },
        googleDrive: {
          label: 'Drive path',
          placeholder: 'Projects/Reports',
          hint: 'A folder in your Google Drive. Leave blank to mount the whole drive.',
        },
        velto: {
          label: 'Velto path',
          placeholder: 'Leave blank for the whole workspace',
          hint: 'A folder in your Velto workspace, such as work/reports.',
        },
        dropbox: {
          label: 'Dropbox path',
          placeholder: 'Leave blank for all of Dropbox',
          hint: 'A folder in your Dropbox, such as Projects/Reports.',
        },
        onedrive: {
          label: 'OneDrive path',
          placeholder: 'Leave blank for all of OneDrive',
          hint: 'A folder in your OneDrive, such as Documents/Reports.',
        },
        sftp: {
          label: 'Remote path',
          placeholder: 'Leave blank for your login folder',
          hint: 'A folder on the server, relative to your login folder.',
        },
        custom: {
          label: 'Source',
          placeholder: 'Source of the custom command',
          hint: 'Velto does not run custom commands; choose another kind to save the profile.',
        },
      },
      target: {
        label: 'Target',
        placeholder: 'V: · C:\\Users\\me\\Velto · /home/me/Velto',
        helper:
          'Where the files appear. On Windows, a free drive letter or a folder that does not exist yet. On Linux, an absolute folder path.',
      },
      options: {
        label: 'Options',
        placeholder: '--dir-cache-time 10m',
        helper:
          'Extra flags for rclone mount, separated by spaces. Remote-control and daemon flags are ignored, since Velto manages those.',
      },
      notes: { label: 'Notes', placeholder: 'Anything worth remembering about this profile' },
      keepLocalPaths: {
        label: 'Keep Local paths',
        placeholder: 'reports/q1.pdf\nexports/model.parquet',
        helper: 'Files to prefetch into the local cache: one per line, relative to the target.',
      },
      adaptiveControl: {
        label: 'Adapt to local machine state',
        helper:
          'Limits cache size and transfers by mode. When the machine runs short of resources, Velto conserves them and defers background work.',
      },
      adaptiveMode: {
        label: 'Adaptive mode',
        helper: 'How much disk and network the mount may use.',
        options: { balanced: 'Balanced', conserve: 'Conserve resources', performance: 'Performance' },
      },
      autoCreate: {
        label: 'Auto-create target directory before mount',
        helper: 'Creates any missing folders that the target needs.',
      },
      autostart: {
        label: 'Launch at login (macOS LaunchAgent)',
        helper: 'macOS only. On Windows and Linux it can be switched off, but not on.',
      },
    },
    actions: {
      save: 'Save profile',
      saving: 'Saving…',
      mount: 'Mount',
      mounting: 'Mounting…',
      sendingLeftUploads: 'Mounting; sending any uploads left from before first, up to {{seconds}} s…',
      mountGoogleDrive: 'Mount connected Drive',
      mountVelto: 'Mount connected Velto',
      mountNeedsConnect: 'Connect Google Drive first',
      mountNeedsVeltoConnect: 'Connect Velto first',
      unmount: 'Unmount target',
      unmounting: 'Unmounting…',
      waitingForUploads: 'Waiting up to {{seconds}} s for uploads…',
      refreshRemote: 'Refresh remote view',
      warmListing: 'Warm listing cache',
      cacheStatus: 'Cache status',
      prefetchPinned: 'Prefetch pinned files',
      measurePinned: 'Measure pinned reads',
      cacheWorking: 'Cache working…',
      delete: 'Delete',
    },
  },
  cheatsheet: {
    label: 'Keyboard shortcuts',
    heading: 'Velto at a glance',
    shortcuts: {
      newDraft: 'Start a new profile draft',
      save: 'Save the current profile',
      refresh: 'Reload profiles',
      help: 'Open this shortcut list',
      dismiss: 'Close any open dialog',
    },
  },
  deleteConfirm: {
    label: 'Profile deletion',
    heading: 'Delete this profile?',
    body: "This permanently removes the profile '{{name}}' and its saved configuration from Velto. If it is mounted, Velto unmounts it first. While uploads are still waiting to be sent, the profile is kept and stays mounted so that they can be sent.",
    cancel: 'Cancel',
    confirm: 'Delete profile',
    deleting: 'Deleting…',
    waitingForUploads: 'Waiting up to {{seconds}} s for uploads…',
  },
  controls: { on: 'On', off: 'Off', close: 'Close' },
};
