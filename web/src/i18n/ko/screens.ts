import type { screens as english } from '../en/screens';

export const screens: typeof english = {
  app: {
    hero: {
      eyebrow: 'Velto Desktop',
      title: 'Velto',
      lede: '안전한 로컬 어댑터를 통해 Velto 워크스페이스를 로컬 폴더로 마운트하세요. 파일은 클라우드에 두고, 열 때만 캐시합니다.',
      scopeLabel: '지원 범위',
      scopeValue: 'Velto · googleDrive · dropbox · onedrive · s3',
      policyLabel: '보안 경로',
      policyValue: 'gatemere 로그인 · localhost 어댑터 · 온디맨드 캐시',
    },
    lang: { label: '언어', en: 'English', ko: '한국어' },
    update: {
      readyTitle: 'Velto Desktop {{version}} 업데이트가 준비됐습니다',
      readySubtitle: '다시 시작하면 적용됩니다',
    },
  },
  sessionSync: {
    kicker: '세션 마이그레이션',
    heading: 'Codex · Claude 마이그레이션 점검',
    refresh: '상태 새로 고침',
    refreshing: '읽는 중…',
    state: {
      notStarted: '보고서 없음',
      inProgress: '마이그레이션 진행 중',
      needsVerification: '검증 대기',
      needsAttention: '확인 필요',
      complete: '완료',
    },
    summary: {
      notStarted:
        '아직 세션 마이그레이션 보고서가 없습니다. 마이그레이션이 시작되면 여기에 집계가 표시됩니다.',
      inProgress:
        '최근 배치에 새로 복사한 항목이나 남은 항목이 있습니다. 완료 조건을 충족할 때까지 점검을 계속합니다.',
      needsVerification:
        '일부 업로드는 다시 읽어 바이트 단위로 검증해야 합니다. 검증을 통과하기 전에는 완료로 집계하지 않습니다.',
      needsAttention:
        '보고서에 복사 실패나 누락된 원본이 있습니다. 원인을 확인하는 동안 원본과 기존 원격 파일은 그대로 두세요.',
      complete:
        '최근 배치에서 모든 대상과 보존 경로의 바이트가 일치함을 다시 확인했습니다. 새로 복사한 항목, 검증 대기 항목, 누락된 원본, 남은 항목이 없습니다.',
    },
    checks: {
      runtime: '실행 상태',
      adapter: '로컬 어댑터 및 마운트',
      source: '원본 처리 방식',
      verification: '바이트 검증',
    },
    values: {
      running: '실행 중',
      idle: '실행 중 아님',
      adapterMounted: '마운트 감지됨',
      adapterNotMounted: '마운트 감지 안 됨',
      copyOnly: '복사만 수행',
      verificationClear: '대기 중인 검증 없음',
      verificationPending: '{{count}}건 대기',
      notAvailable: '정보 없음',
    },
    recentBatch: '최근 완료된 배치',
    lastCompleted: '마지막 완료: {{timestamp}}',
    metrics: {
      scanned: '검사한 항목',
      copied: '새로 복사',
      unchanged: '일치',
      pending: '검증 대기',
      remaining: '남은 항목',
      missing: '누락된 원본',
      preservedConflicts: '보존된 원격 충돌 파일',
      failures: '복사 실패',
    },
    policy:
      '원본은 옮기거나 삭제하지 않습니다. 원격에 남아 있는 임시 파일과 실패한 파일도 그대로 두며, 바이트가 다르면 현재 원본을 별도의 보존 경로에서 검증합니다.',
    strictCompletion:
      '최근 배치에 새로 복사한 항목, 검증 대기 항목, 누락된 원본, 남은 항목이 없고 검사한 모든 항목 또는 보존 경로가 바이트 단위로 일치할 때만 완료로 표시합니다.',
  },
  profileList: {
    kicker: '프로파일',
    heading: '저장된 마운트 설정',
    newButton: '추가',
    emptyState: '저장된 프로파일이 없습니다.',
    emptyHint: "'추가'를 눌러 첫 프로파일을 만든 다음, 편집기에서 저장하고 마운트하세요.",
    meta: '{{kind}} · {{target}}',
    metaCloud: '{{kind}} · {{status}} · {{target}}',
    statusConnected: '연결됨',
    statusNotConnected: '연결 안 됨',
  },
  editor: {
    kicker: '편집기',
    heading: '선택한 프로파일',
    refreshButton: '새로 고침',
    fields: {
      name: { label: '이름', placeholder: '업무 파일', helper: '프로파일 목록과 트레이 메뉴에 표시됩니다.' },
      kind: {
        label: '종류',
        helper: '이 프로파일로 마운트할 스토리지입니다.',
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
          label: '소스',
          placeholder: '//server/share',
          hint: 'SMB 공유 주소입니다. Velto는 이 종류를 마운트할 수 없습니다. 저장하려면 다른 종류를 선택하세요.',
        },
        nfs: {
          label: '소스',
          placeholder: 'server:/export',
          hint: 'NFS 내보내기 경로입니다. Velto는 이 종류를 마운트할 수 없습니다. 저장하려면 다른 종류를 선택하세요.',
        },
        rclone: {
          label: '소스',
          placeholder: 'remote:path',
          hint: 'rclone 리모트와 경로입니다. Velto는 이 종류를 마운트할 수 없습니다. 저장하려면 다른 종류를 선택하세요.',
        },
        googleDrive: {
          label: 'Drive 경로',
          placeholder: 'Projects/Reports',
          hint: 'Google Drive 안의 폴더입니다. 비워 두면 드라이브 전체를 마운트합니다.',
        },
        velto: {
          label: 'Velto 경로',
          placeholder: '비워 두면 워크스페이스 전체',
          hint: 'Velto 워크스페이스 안의 폴더입니다. 예: work/reports',
        },
        dropbox: {
          label: 'Dropbox 경로',
          placeholder: '비워 두면 Dropbox 전체',
          hint: 'Dropbox 안의 폴더입니다. 예: Projects/Reports',
        },
        onedrive: {
          label: 'OneDrive 경로',
          placeholder: '비워 두면 OneDrive 전체',
          hint: 'OneDrive 안의 폴더입니다. 예: Documents/Reports',
        },
        sftp: {
          label: '원격 경로',
          placeholder: '비워 두면 로그인 폴더',
          hint: '서버의 폴더를 로그인 폴더 기준의 상대 경로로 입력하세요.',
        },
        custom: {
          label: '소스',
          placeholder: '사용자 지정 명령의 소스',
          hint: 'Velto는 사용자 지정 명령을 실행하지 않습니다. 저장하려면 다른 종류를 선택하세요.',
        },
      },
      target: {
        label: '대상',
        placeholder: 'V: · C:\\Users\\me\\Velto · /home/me/Velto',
        helper:
          '파일이 나타날 위치입니다. Windows에서는 사용하지 않는 드라이브 문자나 아직 없는 폴더를, Linux에서는 폴더의 절대 경로를 입력하세요.',
      },
      options: {
        label: '옵션',
        placeholder: '--dir-cache-time 10m',
        helper:
          'rclone mount에 덧붙일 플래그를 공백으로 구분해 입력하세요. 원격 제어와 데몬 플래그는 Velto가 관리하므로 무시됩니다.',
      },
      notes: { label: '메모', placeholder: '이 프로파일에 대해 기억해 둘 내용' },
      keepLocalPaths: {
        label: 'Keep Local 경로',
        placeholder: 'reports/q1.pdf\nexports/model.parquet',
        helper: '로컬 캐시에 미리 받아 둘 파일을 대상 기준의 상대 경로로 한 줄에 하나씩 입력하세요.',
      },
      adaptiveControl: {
        label: '컴퓨터 상태에 맞춰 조절',
        helper:
          '선택한 모드에 따라 캐시 크기와 전송량을 제한합니다. 컴퓨터 리소스가 부족하면 절약 모드로 전환하고 백그라운드 작업을 미룹니다.',
      },
      adaptiveMode: {
        label: '조절 모드',
        helper: '마운트의 디스크 및 네트워크 사용량을 정합니다.',
        options: { balanced: '균형', conserve: '리소스 절약', performance: '성능 우선' },
      },
      autoCreate: {
        label: '마운트 전에 대상 폴더 자동 생성',
        helper: '대상 경로에 필요한 폴더가 없으면 만듭니다.',
      },
      autostart: {
        label: '로그인할 때 실행 (macOS LaunchAgent)',
        helper: 'macOS 전용입니다. Windows와 Linux에서는 끌 수만 있고 켤 수는 없습니다.',
      },
    },
    actions: {
      save: '프로파일 저장',
      saving: '저장 중…',
      mount: '마운트',
      mounting: '마운트 중…',
      sendingLeftUploads: '마운트 중… 이전에 남은 업로드가 있으면 최대 {{seconds}}초 동안 먼저 보냅니다…',
      mountGoogleDrive: '연결된 Drive 마운트',
      mountVelto: '연결된 Velto 마운트',
      mountNeedsConnect: 'Google Drive 연결 필요',
      mountNeedsVeltoConnect: 'Velto 연결 필요',
      unmount: '대상 언마운트',
      unmounting: '언마운트 중…',
      waitingForUploads: '최대 {{seconds}}초 업로드 대기 중…',
      refreshRemote: '원격 보기 새로 고침',
      warmListing: '원격 목록 미리 읽기',
      cacheStatus: '캐시 상태',
      prefetchPinned: '고정 파일 프리패치',
      measurePinned: '고정 파일 읽기 측정',
      cacheWorking: '캐시 작업 중…',
      delete: '삭제',
    },
  },
  cheatsheet: {
    label: '키보드 단축키',
    heading: 'Velto 한눈에 보기',
    shortcuts: {
      newDraft: '새 프로파일 작성',
      save: '현재 프로파일 저장',
      refresh: '프로파일 다시 불러오기',
      help: '단축키 목록 열기',
      dismiss: '열려 있는 대화 상자 닫기',
    },
  },
  deleteConfirm: {
    label: '프로파일 삭제',
    heading: '이 프로파일을 삭제할까요?',
    body: "Velto에서 '{{name}}' 프로파일과 저장된 설정이 영구적으로 제거됩니다. 마운트되어 있으면 먼저 언마운트합니다. 아직 보내지 못한 업로드가 남아 있는 동안에는 업로드를 보낼 수 있도록 프로파일을 지우지 않고 마운트도 그대로 둡니다.",
    cancel: '취소',
    confirm: '프로파일 삭제',
    deleting: '삭제 중…',
    waitingForUploads: '최대 {{seconds}}초 업로드 대기 중…',
  },
  controls: { on: '켜짐', off: '꺼짐', close: '닫기' },
};
